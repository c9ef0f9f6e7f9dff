// The list model of the main window: adding rows, modes, buttons, toggles, hints, drops.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "window/addfiledlg.h"
#include "archive/entryname.h"
#include "platform/paths.h"
#include "window/tessarindlg.h"

// Opening with O_NONBLOCK keeps a pipe or device from blocking the open, and fstat on the same
// descriptor decides whether it is a regular file; callers here treat every other path, including
// one that cannot be opened, as a folder.
bool OpensAsFile(const std::string& path, int64_t* size) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    // The size is written only for a regular file and only when a pointer was given.
    if (regular && size) *size = static_cast<int64_t>(status.st_size);
    return regular;
}

void CTessarinDlg::SetArchiveButtons(const std::string& caption, bool enabled) {
    // The button state and caption are read elsewhere under the same mutex as the status text, so
    // both change together.
    std::lock_guard<std::mutex> lock(displayMutex_);
    archiveButtonsEnabled_ = enabled;
    createCaption_ = caption;
}

// Returns to NoArchive with an empty list, empty path lists and archive entries, and the busy flag
// down; the archive paths are not touched here.
void CTessarinDlg::ResetWindow() {
    SetTitle(TITLE_AFTER_CLOSE);
    list.DeleteAll();
    mode.store(WindowMode::NoArchive);
    sourcePaths.clear();
    companionPaths.clear();
    archive.ResetEntries();
    busy.store(0);
}

void CTessarinDlg::OnDoubleClick(int row, int column) {
    // Flips happen only in a new archive with a selection, and only in the encrypt, compress and
    // delete-original columns.
    if (Mode() != WindowMode::NewArchive || list.FirstSelected() < 0) return;
    if (column != COL_ENCRYPT && column != COL_COMPRESS && column != COL_DELETE_ORIGINAL) return;
    if (RefuseWhenBusy()) return;
    list.FlipByDoubleClick(row, column);
}

void CTessarinDlg::OnToggleEncrypt() {
    if (RefuseWhenBusy()) return;
    for (const int row : list.SelectedRows()) list.FlipEncryptByCommand(row);
}

void CTessarinDlg::OnSetAlgorithm(const std::string& algorithm) {
    if (RefuseWhenBusy()) return;
    for (const int row : list.SelectedRows()) list.SetCell(row, COL_ALGORITHM, IMAGE_NONE, algorithm);
}

void CTessarinDlg::OnToggleCompress() {
    if (RefuseWhenBusy()) return;
    for (const int row : list.SelectedRows()) list.FlipImage(row, COL_COMPRESS);
}

void CTessarinDlg::OnToggleDeleteOriginal() {
    if (RefuseWhenBusy()) return;
    for (const int row : list.SelectedRows()) list.FlipImage(row, COL_DELETE_ORIGINAL);
}

// In an opened archive Delete behaves as Remove, with its confirmation; in any other mode the
// selected rows and their path entries go directly.
void CTessarinDlg::OnDeleteKey() {
    if (Mode() == WindowMode::OpenedArchive) {
        OnRemove();
        return;
    }
    const std::vector<int> selected = list.SelectedRows();
    if (selected.empty()) return;
    if (RefuseWhenBusy()) return;
    RemoveRowsAndPaths(list, selected, {&sourcePaths, &companionPaths});
}

void CTessarinDlg::OnMouseOver(HoverTarget target) {
    // The mode is read once, so every branch below names the archive by the same mode.
    const WindowMode current = Mode();
    // A running worker may still change the archive's name and mode: hints that name the
    // archive wait until it has ended.
    const bool namesArchive = target == HoverTarget::Background || target == HoverTarget::CreateButton ||
                              target == HoverTarget::RemoveButton;
    if (namesArchive && IsBusy()) return;
    // Targets whose mode has no text of their own keep this no-archive hint.
    std::string hint = HINT_NO_ARCHIVE;
    switch (target) {
        case HoverTarget::Background:
            if (current == WindowMode::NewArchive)
                hint = newArchiveFileName + " wouldn't be Created unless you click the Create Button ";
            else if (current == WindowMode::OpenedArchive)
                hint = "Click Extract to extract files from " + FileNamePart(openedArchivePath);
            break;
        case HoverTarget::NewButton: hint = "Create New Archive"; break;
        case HoverTarget::OpenButton: hint = "Open Existing Archive"; break;
        case HoverTarget::ExitButton: hint = "Close the application"; break;
        case HoverTarget::HelpButton: hint = "Display the help contents "; break;
        case HoverTarget::AddFolderButton: hint = "Add Folder to Archive"; break;
        case HoverTarget::AddFilesButton: hint = "Add Files to archive"; break;
        case HoverTarget::CreateButton:
            if (current == WindowMode::NewArchive) hint = "Create " + newArchiveFileName;
            else if (current == WindowMode::OpenedArchive) hint = "Extract " + FileNamePart(openedArchivePath);
            break;
        case HoverTarget::RemoveButton:
            if (current == WindowMode::NewArchive) hint = "Remove file(s) from the list";
            else if (current == WindowMode::OpenedArchive)
                hint = "Remove file(s) from " + FileNamePart(openedArchivePath);
            break;
        // Count and text are joined without a space, e.g. 3 rows gives "3File(s)".
        case HoverTarget::FileList: hint = std::to_string(list.RowCount()) + "File(s)"; break;
        case HoverTarget::Other: break;
    }
    std::lock_guard<std::mutex> lock(displayMutex_);
    statusText_ = hint;
}

void CTessarinDlg::OnDropFiles(const std::vector<std::string>& paths) {
    if (RefuseWhenBusy()) return;
    // A drop without an archive starts a new one through the save dialog; if that is declined the
    // mode stays NoArchive.
    if (Mode() == WindowMode::NoArchive) OnNew(false);
    ClearRefusals();
    for (const auto& path : paths) {
        if (OpensAsFile(path)) {
            // In an opened archive a dropped file joins the files of dropped folders.
            if (AddFileRow(path, "") == 1 && Mode() == WindowMode::OpenedArchive) AddPending(path, "");
        } else {
            AddFolderFiles(path, "");
        }
    }
    // Duplicates of a drop are not reported; a full archive is.
    duplicateNames.clear();
    ReportRefusedNames();
    // Dropped on an opened archive: the add-files dialog shows them at once.
    if (Mode() == WindowMode::OpenedArchive) RunAddFileDialogWithPending();
}

// Pending pairs move from the two path lists into the dialog, with an empty companion where that
// list is shorter; both lists are emptied before the dialog runs, and it runs only with something
// pending.
void CTessarinDlg::RunAddFileDialogWithPending() {
    CAddFileDlg dialog(*this);
    for (size_t i = 0; i < sourcePaths.size(); ++i)
        dialog.Append(sourcePaths[i], i < companionPaths.size() ? companionPaths[i] : std::string());
    sourcePaths.clear();
    companionPaths.clear();
    if (dialog.PendingCount() > 0) RunAddFileDialog(dialog);
}
