// sealvane: the command-line front-end. Parses the command line, then runs list, verify,
// extract and remove on the operations with the console's callbacks; create and add still
// drive the main window's logic with the console host.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "command_runner.h"
#include "console_callback.h"
#include "console_host.h"
#include "exit_codes.h"
#include "interrupt.h"
#include "operation_commands.h"
#include "passphrase_source.h"
#include "platform/allocator.h"
#include "platform/hardening.h"
#include "progress_bar.h"
#include "run_outcome.h"
#include "window/tessarindlg.h"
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
    RunOutcome outcome;
    ConsoleCallback console(request, terminal, progressBar);
    ConsoleHost host(request, console, passPhrase, progressBar, outcome);

    int code;
    if (RunsOnOperations(request.command)) {
        const OperationResult result = RunOperationCommand(request, console, host, passPhrase);
        code = console.ExitCode(result);
    } else {
        CTessarinDlg window(host);
        window.threadCount.store(request.threads);
        if (!window.Initialise({})) {
            outcome.NoteFailure();
            code = outcome.ExitCode(false);
        } else {
            code = CommandRunner(request, window, host, outcome).Run();
        }
    }  // the window stops a worker still running and removes its work folder
    SetInterruptTarget(nullptr);
    if (code == EXIT_OK) host.SaySuccessTexts();
    return code;
}
