// sealvane: the command-line front-end. Parses the command line, then runs the command on
// the operations with the console's callbacks; the exit code comes from the typed result.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "console_callback.h"
#include "console_host.h"
#include "exit_codes.h"
#include "interrupt.h"
#include "operation_commands.h"
#include "passphrase_source.h"
#include "platform/allocator.h"
#include "platform/hardening.h"
#include "progress_bar.h"
#include "terminal.h"
#include "usage_text.h"

int main(int argc, char** argv) {
    // No core file can hold the pass phrase; the umask is read while single-threaded.
    plat::HardenProcess();
    plat::KeepFreedMemoryForReuse();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "sealvane: %s\n%s", parsed.error.c_str(), UsageHint().c_str());
        return EXIT_USAGE;
    }
    const CliRequest& request = parsed.request;
    if (request.command == CliCommand::Help) {
        std::fputs(HelpText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? EXIT_OK : EXIT_FAILURE_GENERAL;
    }
    if (request.command == CliCommand::Version) {
        std::fputs(VersionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? EXIT_OK : EXIT_FAILURE_GENERAL;
    }

    InstallInterruptHandler();
    Terminal terminal;
    PassPhraseSource passPhrase(request.passPhraseOrigin, request.passPhraseFile, request.passPhraseFd,
                                terminal);
    ProgressBar progressBar(stderr, StderrIsTerminal(), StderrColumns());
    ConsoleCallback console(request, terminal, progressBar);
    ConsoleHost host(console, passPhrase, progressBar);

    const OperationResult result = RunOperationCommand(request, console, host, passPhrase);
    const int code = console.ExitCode(result);
    SetInterruptTarget(nullptr);
    if (code == EXIT_OK) console.SayHeldTexts();
    return code;
}
