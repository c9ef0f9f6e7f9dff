#pragma once
// Runs one command of the command line that has no operation of its own yet by driving the
// main window's logic, as a person would through the window: the console host answers its
// questions.
#include <string>
#include <vector>

#include "command_line.h"

class CTessarinDlg;
class CAddFileDlg;
class ConsoleHost;
class RunOutcome;

class CommandRunner {
public:
    CommandRunner(const CliRequest& request, CTessarinDlg& window, ConsoleHost& host,
                  RunOutcome& outcome);
    // The process exit code.
    int Run();

private:
    bool Create();
    bool Add();

    // Open on the archive of the command line: tail, integrity, pass phrase, list.
    bool OpenArchive();
    // The PATHs of the command line in order: runs of files through Add Files, each folder
    // through Add Folder. For an opened archive each command runs the add-files dialog.
    bool AddPaths();
    bool CheckPathsExist();
    // The add-files dialog of an opened archive: options, OK, wait for the worker.
    bool RunAddFilesDialog(CAddFileDlg& dialog);
    // False (the run stops as cancelled) once Ctrl-C was pressed.
    bool NotInterrupted();

    const CliRequest& request_;
    CTessarinDlg& window_;
    ConsoleHost& host_;
    RunOutcome& outcome_;
    std::string archive_;  // absolute
};
