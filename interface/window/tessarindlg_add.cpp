// Add Files, Add Folder and the rows they gather through the row collection.
#include <functional>

#include "operations/create.h"
#include "operations/pathrows.h"
#include "operations/pathrowsreport.h"
#include "platform/paths.h"
#include "window/addfiledlg.h"
#include "window/tessarindlg.h"

// Connects PathRowCollector to the window. It answers name and room questions through the given
// functions and files each refusal into the window's matching text. Each accepted file becomes a
// list row for a new archive, or goes to pending for an opened archive.
class CTessarinDlg::WindowRows : public PathRowsCallback {
public:
    WindowRows(CTessarinDlg& window, std::function<bool(const std::string&)> nameTaken, std::function<int()> counted,
               std::function<void(const CollectedFile&)> pending)
        : window_(window), nameTaken_(std::move(nameTaken)), counted_(std::move(counted)), pending_(std::move(pending)) {}

    bool NameTaken(const std::string& name) const override { return nameTaken_(name); }
    int CountedRows() const override { return counted_(); }
    bool Listing() const override { return window_.Mode() != WindowMode::NoArchive; }
    void Refused(PathRefusal why, const std::string& path, int systemError) override {
        // Refusals that SayUnreadablePath reports itself stop here, and reasons without a text of
        // their own are dropped.
        if (SayUnreadablePath(window_.Ui(), why, path, systemError)) return;
        std::string* names = nullptr;
        switch (why) {
            case PathRefusal::ArchiveItself: names = &window_.archiveItself; break;
            case PathRefusal::UnstorableName: names = &window_.unstorableNames; break;
            case PathRefusal::DuplicateName: names = &window_.duplicateNames; break;
            case PathRefusal::NoRoom: names = &window_.overflowNames; break;
            default: return;
        }
        *names += "\n" + path;
    }
    void Skipped(SkippedKind kind) override { window_.skippedItems.Count(kind); }
    void Accepted(const CollectedFile& file) override {
        taken_ = true;
        if (window_.Mode() == WindowMode::OpenedArchive) {
            // The add-files dialog lists it; a folder walk keeps it pending for the dialog.
            if (pending_) pending_(file);
            return;
        }
        CFileListModel& list = window_.list;
        list.AppendNewFileRow(list.AddFileIcon(file.name), file.name, file.size, file.relativePath);
        // Both parallel lists get the full path, keeping entry i of each in step with row i.
        window_.sourcePaths.push_back(file.fullPath);
        window_.companionPaths.push_back(file.fullPath);
    }
    bool Taken() const { return taken_; }

private:
    CTessarinDlg& window_;
    std::function<bool(const std::string&)> nameTaken_;
    std::function<int()> counted_;
    std::function<void(const CollectedFile&)> pending_;
    bool taken_ = false;
};

int CTessarinDlg::MaxUserRows() const {
    return MostUserFiles(Mode() == WindowMode::OpenedArchive ? openedArchivePath : newArchivePath);
}

// In an opened archive, files found but not yet handed on and the files of the dialog being filled
// take room too. Without them, two adds could together overfill the archive.
int CTessarinDlg::CountedRows() const {
    int rows = list.RowCount();
    if (Mode() == WindowMode::OpenedArchive) {
        rows += static_cast<int>(sourcePaths.size());
        if (fillingDialog_) rows += fillingDialog_->PendingCount();
    }
    return rows;
}

// Whole names are compared with case counting, against rows, then pending source paths (opened
// archive only), then the dialog being filled.
bool CTessarinDlg::NameTaken(const std::string& fileName) const {
    for (int row = 0, rows = list.RowCount(); row < rows; ++row)
        if (list.Row(row).cells[COL_NAME].text == fileName) return true;
    auto listed = [&fileName](const std::vector<std::string>& paths) {
        for (const std::string& path : paths)
            if (plat::FileNameOf(path) == fileName) return true;
        return false;
    };
    if (Mode() == WindowMode::OpenedArchive && listed(sourcePaths)) return true;
    return fillingDialog_ && listed(fillingDialog_->fullPaths);
}

bool CTessarinDlg::IsArchiveOrCompanion(const std::string& path) const {
    return ::IsArchiveOrCompanion(Mode() == WindowMode::OpenedArchive ? openedArchivePath : newArchivePath, path);
}

// Builds a fresh collector for each path and returns 1 only when the file was accepted.
int CTessarinDlg::AddFileRow(const std::string& path, const std::string& relativePath) {
    WindowRows rows(
        *this, [this](const std::string& name) { return NameTaken(name); }, [this] { return CountedRows(); }, nullptr);
    PathRowCollector collector(Mode() == WindowMode::OpenedArchive ? openedArchivePath : newArchivePath,
                               MaxUserRows(), rows);
    return collector.AddFile(path, relativePath) ? 1 : 0;
}

void CTessarinDlg::OnAddFiles() {
    if (RefuseWhenBusy()) return;
    EnsureWorkFolder();
    FileDialogRequest request;
    request.title = "Add Files..";
    request.filter = "All Files (*.*) | *.*||";
    request.allowMultiple = true;
    request.mustExist = true;
    const std::vector<std::string> chosen = ui.OpenFileDialog(request);
    // Cleared after the dialog returns, so nothing refused by an earlier command joins this
    // report.
    ClearRefusals();

    const WindowMode current = Mode();
    if (current == WindowMode::NewArchive) {
        for (const auto& path : chosen) AddFileRow(path, "");
        ReportRefusedNames();
        return;
    }
    // In NoArchive mode the chosen files are dropped.
    if (current != WindowMode::OpenedArchive) return;

    CAddFileDlg dialog(*this);
    // Set while the files are checked, so NameTaken and CountedRows see the files already
    // appended. A repeated name then counts as a duplicate, and room shrinks with each file.
    fillingDialog_ = &dialog;
    for (const auto& path : chosen) {
        if (AddFileRow(path, "") == 1) dialog.Append(path, "");
    }
    ReportRefusedNames();  // while the dialog's files still count as given
    // Cleared before the dialog runs, since the pointer would dangle once dialog leaves scope.
    fillingDialog_ = nullptr;
    if (dialog.PendingCount() > 0) RunAddFileDialog(dialog);
}

void CTessarinDlg::OnAddFolder() {
    if (RefuseWhenBusy()) return;
    EnsureWorkFolder();
    ClearRefusals();
    const std::string folder =
        ui.ChooseFolder("Select Folder", "Add Folder to archive(Including sub folders)", "");
    if (!folder.empty()) AddFolderFiles(folder, "");
    ReportRefusedNames();

    // In an opened archive the folder's files were only kept pending, and here they are handed on.
    if (Mode() == WindowMode::OpenedArchive) RunAddFileDialogWithPending();
}

void CTessarinDlg::AddFolderFiles(const std::string& folder, const std::string& relativePath) {
    WindowRows rows(
        *this, [this](const std::string& name) { return NameTaken(name); }, [this] { return CountedRows(); },
        [this](const CollectedFile& file) { AddPending(file.path, file.relativePath); });
    PathRowCollector collector(Mode() == WindowMode::OpenedArchive ? openedArchivePath : newArchivePath,
                               MaxUserRows(), rows);
    collector.AddFolder(folder, relativePath);
}

void CTessarinDlg::AddPending(const std::string& path, const std::string& relativePath) {
    // Grow together: companionPaths[i] is the relative folder of sourcePaths[i].
    sourcePaths.push_back(path);
    companionPaths.push_back(relativePath);
}

void CTessarinDlg::ClearRefusals() {
    duplicateNames.clear();
    overflowNames.clear();
    unstorableNames.clear();
    archiveItself.clear();
    skippedItems.Clear();
}

void CTessarinDlg::ReportRefusedNames() {
    RefusedPaths refused{archiveItself, unstorableNames, duplicateNames, overflowNames, skippedItems};
    SayRefusedPaths(ui, refused, MaxUserRows(), CountedRows());
    ClearRefusals();
}

void CTessarinDlg::RunAddFileDialog(CAddFileDlg& dialog) {
    dialog.BuildRows();
    ui.RunAddFileDialog(dialog);
    // Waits for the dialog's worker, so the reopen question comes only after the addition has
    // ended.
    dialog.JoinWorker();
    OfferReopen();
}
