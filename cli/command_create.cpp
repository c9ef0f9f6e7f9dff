// sealvane create and add: files and folders into a new or an opened archive.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "window/addfiledlg.h"
#include "cli_paths.h"
#include "command_runner.h"
#include "console_host.h"
#include "interrupt.h"
#include "row_options.h"
#include "run_outcome.h"
#include "window/tessarindlg.h"

bool CommandRunner::CheckPathsExist() {
    bool ok = true;
    for (const auto& path : request_.operands) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            host_.Fail("cannot open " + path + ": " + std::strerror(errno));
            ok = false;
        } else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            host_.Fail(path + " is neither a file nor a folder");
            ok = false;
        }
    }
    return ok;
}

bool CommandRunner::RunAddFilesDialog(CAddFileDlg& dialog) {
    // A file refused before the dialog (duplicate name, unreadable, no room) stops the
    // command: nothing is added that the person did not get exactly.
    if (outcome_.Failed() || Interrupted()) {
        dialog.OnCancel();
        return false;
    }
    ApplyRowOptions(request_, dialog, dialog.list);
    if (!dialog.OnOK()) return false;
    while (!dialog.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    dialog.JoinWorker();
    return true;
}

bool CommandRunner::AddPaths() {
    const bool opened = window_.Mode() == WindowMode::OpenedArchive;
    const auto& paths = request_.operands;
    size_t i = 0;
    while (i < paths.size()) {
        if (!NotInterrupted() || outcome_.Failed()) return false;
        DialogAnswers answers;
        if (opened) answers.addFiles = [this](CAddFileDlg& dialog) { return RunAddFilesDialog(dialog); };
        struct stat st {};
        const bool folder = ::stat(paths[i].c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (folder) {
            answers.folder = NormalizedAbsolutePath(paths[i]);
            host_.Expect(std::move(answers));
            window_.OnAddFolder();
            ++i;
        } else {
            while (i < paths.size() && !(::stat(paths[i].c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
                answers.openFiles.push_back(NormalizedAbsolutePath(paths[i++]));
            host_.Expect(std::move(answers));
            window_.OnAddFiles();
        }
        window_.JoinWorker();
    }
    return NotInterrupted() && !outcome_.Failed();
}

bool CommandRunner::Create() {
    if (!CheckPathsExist()) return false;
    DialogAnswers answers;
    answers.saveFile = archive_;
    host_.Expect(std::move(answers));
    if (!window_.OnNew(false) || window_.Mode() != WindowMode::NewArchive) return false;

    if (!AddPaths()) return false;
    if (window_.list.RowCount() == 0) {
        host_.Fail("no files to put into " + request_.archive + " (the folders are empty)");
        return false;
    }
    ApplyRowOptions(request_, window_, window_.list);
    if (!NotInterrupted()) return false;

    window_.OnCreateAction();
    window_.JoinWorker();
    return window_.Mode() == WindowMode::OpenedArchive && !outcome_.Failed();
}

bool CommandRunner::Add() {
    if (!CheckPathsExist()) return false;
    if (!OpenArchive() || !NotInterrupted()) return false;
    const int rowsBefore = window_.list.RowCount();
    if (!AddPaths()) return false;
    if (window_.list.RowCount() == rowsBefore) {
        host_.Fail("no files added to " + request_.archive + " (the folders are empty)");
        return false;
    }
    return true;
}
