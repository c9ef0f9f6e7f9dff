#pragma once
// The process exit codes of sealvane, one per kind of outcome.

enum ExitCode : int {
    EXIT_OK = 0,
    EXIT_FAILURE_GENERAL = 1,     // anything that went wrong and has no code of its own
    EXIT_USAGE = 2,               // the command line itself is wrong
    EXIT_WRONG_PASSPHRASE = 3,
    EXIT_BAD_ARCHIVE = 4,         // damaged, or not an archive at all
    EXIT_CANCELLED = 5,           // interrupted (Ctrl-C) or cancelled at a prompt
};

// One line per code for --help: "  3  wrong pass phrase".
const char* ExitCodeTable();
