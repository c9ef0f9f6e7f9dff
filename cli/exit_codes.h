#pragma once
// The process exit codes of sealvane, one per kind of outcome, and how a run's typed
// result and the failures it reported come to one of them.
#include <vector>

#include "operations/operationresult.h"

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

// The code of a run's result alone.
int ExitCodeFor(OperationResult result);
// The code a reported failure of this kind gives a run that did not end Done: the kinds
// that say the archive is not one, or is damaged, give EXIT_BAD_ARCHIVE; every other kind
// EXIT_FAILURE_GENERAL.
int ExitCodeFor(FailureKind kind);
// A failure's code: its kind's, except that a read the system refused (systemError set) is
// a plain failure, not damage.
int ExitCodeFor(const OperationFailure& failure);
// The code of a whole run: its result's, except that a run that ended Failed or Partly
// takes the code of the gravest failure it reported when that says more.
int ExitCodeFor(OperationResult result, const std::vector<OperationFailure>& reported);
