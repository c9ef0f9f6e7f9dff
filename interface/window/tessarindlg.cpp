/*
 * Handles the main window's lifetime and its single worker thread. Initialise sweeps dead work
 * folders before making its own, and StartWorker runs one body at a time while workerRunning_
 * keeps IsBusy true. Closing or destroying asks the progress window to cancel before joining.
 * Title, status and caption are copied under displayMutex_ because a worker may change them while
 * a view reads them.
 */
#include "window/tessarindlg.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "port/progressmodel.h"
#include "bindings/workfolder.h"

CTessarinDlg::CTessarinDlg(WindowHost& host, std::string libraryFolder)
    : ui(host), engine(host, BindingFlavour::MainProgram, std::move(libraryFolder)) {}

CTessarinDlg::~CTessarinDlg() {
    closeRequested_.store(1);
    if (progress) progress->RequestCancel();
    JoinWorker();
    // Removal comes after the join, so no worker is still writing into the folders being removed.
    if (!WorkFolder().empty()) ClearWorkFolder(WorkFolder());
    if (!viewFolder.empty()) plat::RemoveFolderTree(viewFolder);
}

bool CTessarinDlg::Initialise(const std::vector<std::string>& arguments) {
    // Work folders of this user's programs that were killed still hold plaintext.
    SweepDeadWorkFolders();
    if (MakeWorkFolder() != WORK_FOLDER_OK) {
        ui.MessageBox("Internal Error: Couldn't Create Temp Folder", "", MsgButtons::Ok, MsgIcon::Stop);
        closeRequested_.store(1);
        return false;
    }
    if (ProcessCommandLine(arguments)) OpenCurrentArchive();
    return true;
}

int CTessarinDlg::MakeWorkFolder() {
    std::string folder;
    const int made = ::MakeWorkFolder(ui, folder);
    // The folder is handed to the engine even when making it failed; the caller decides from the
    // returned code.
    engine.SetWorkFolder(folder);
    return made;
}

bool CTessarinDlg::RequestClose() {
    closeRequested_.store(1);
    if (workerRunning_.load() != 0) {
        // Asked again on every call: a worker that showed its progress window after the
        // first request has cleared the flag.
        if (progress) progress->RequestCancel();
        return false;
    }
    JoinWorker();
    return true;
}

void CTessarinDlg::StartWorker(std::function<void()> body) {
    // Waits for any earlier body, so only one worker thread exists at a time.
    JoinWorker();
    workerRunning_.store(1);
    worker = std::thread([this, body = std::move(body)] {
        try {
            body();
        } catch (...) {
            // An exception ends the body quietly. busy is dropped in case the body raised it, and
            // workerRunning_ still falls below.
            busy.store(0);
        }
        workerRunning_.store(0);
    });
}

void CTessarinDlg::JoinWorker() {
    // Skipped on the worker's own thread, where std::thread::join would throw.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
}

std::string CTessarinDlg::Title() const {
    std::lock_guard<std::mutex> lock(displayMutex_);
    return title_;
}

std::string CTessarinDlg::StatusText() const {
    std::lock_guard<std::mutex> lock(displayMutex_);
    return statusText_;
}

std::string CTessarinDlg::CreateButtonCaption() const {
    std::lock_guard<std::mutex> lock(displayMutex_);
    return createCaption_;
}

void CTessarinDlg::SetTitle(const std::string& title) {
    std::lock_guard<std::mutex> lock(displayMutex_);
    title_ = title;
}

bool CTessarinDlg::RefuseWhenBusy() {
    if (!IsBusy()) return false;
    ui.MessageBox(BUSY_TEXT, BUSY_CAPTION, MsgButtons::Ok, MsgIcon::None);
    return true;
}

bool EndsInExe(const std::string& path) { return IsSelfDecryptingPath(path); }

