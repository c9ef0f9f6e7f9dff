/*
 * Runs Create or Add by driving the main window, then waits for the window's worker and turns
 * completion into an exit code through RunOutcome. OpenArchive gives the console host the archive
 * path as the answer to the window's open-file dialog before it triggers the window's open action,
 * so the host answers that dialog in place of a person.
 */
#include "command_runner.h"

#include "cli_paths.h"
#include "console_host.h"
#include "interrupt.h"
#include "run_outcome.h"
#include "window/tessarindlg.h"

CommandRunner::CommandRunner(const CliRequest& request, CTessarinDlg& window, ConsoleHost& host,
                             RunOutcome& outcome)
    : request_(request), window_(window), host_(host), outcome_(outcome),
      archive_(AbsolutePath(request.archive)) {}

int CommandRunner::Run() {
    bool completed = false;
    switch (request_.command) {
        case CliCommand::Create: completed = Create(); break;
        case CliCommand::Add: completed = Add(); break;
        default: break;
    }
    // The worker is joined even when Create or Add returned early, so the outcome is read only
    // after the worker has ended.
    window_.JoinWorker();
    if (Interrupted() && !completed) outcome_.NoteCancelled();
    return outcome_.ExitCode(completed);
}

bool CommandRunner::NotInterrupted() {
    if (!Interrupted()) return true;
    outcome_.NoteCancelled();
    return false;
}

bool CommandRunner::OpenArchive() {
    DialogAnswers answers;
    answers.openFiles = {archive_};
    host_.Expect(std::move(answers));
    window_.OnOpenArchive();
    window_.JoinWorker();
    // Both are needed: the window must have reached the opened-archive mode and no failure may
    // have been noted.
    return window_.Mode() == WindowMode::OpenedArchive && !outcome_.Failed();
}
