#include "command_runner.h"

#include "cli_paths.h"
#include "console_host.h"
#include "listed_name.h"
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
        case CliCommand::Remove: completed = Remove(); break;
        default: break;
    }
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
    return window_.Mode() == WindowMode::OpenedArchive && !outcome_.Failed();
}

std::string CommandRunner::RowName(int row) const {
    const int index = row + (EndsInExe(window_.openedArchivePath) ? 2 : 0);
    if (index < 0 || index >= window_.archive.GetEntryCount()) return std::string();
    const PayloadEntry entry = window_.archive.GetEntry(index);
    return ListedName(entry.name, entry.flags);
}

bool CommandRunner::SelectNamedRows() {
    const int rows = window_.list.RowCount();
    for (int row = 0; row < rows; ++row) window_.list.SetSelected(row, false);
    bool allFound = true;
    for (const auto& wanted : request_.operands) {
        bool found = false;
        for (int row = 0; row < rows; ++row) {
            if (RowName(row) == wanted) {
                window_.list.SetSelected(row, true);
                found = true;
            }
        }
        if (!found) {
            host_.Fail("no file " + wanted + " in " + request_.archive + " ('sealvane list' shows the names)");
            allFound = false;
        }
    }
    return allFound;
}
