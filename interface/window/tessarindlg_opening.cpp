// Opening an archive: the opening operation, its failures in the window's words and the
// file list it fills.
#include "archive/entryname.h"
#include "platform/paths.h"
#include "window/tessarindlg.h"
#include "operations/algorithmnames.h"
#include "operations/open.h"
#include "operations/openingreport.h"

namespace {

// The number of pass-phrase attempts passed to every open request.
constexpr int PASS_PHRASE_ATTEMPTS = 3;

// Declared here so that OpenCurrentArchive can call it before its definition below.
void ShowEntries(CFileListModel& list, const std::vector<ListedEntry>& entries);

}  // namespace

void CTessarinDlg::OnOpenArchive() {
    if (RefuseWhenBusy()) return;
    // The person may decline to discard a new, unsaved list; the open then stops here.
    if (!ConfirmDiscardNewList()) return;
    // Its result is not checked here.
    EnsureWorkFolder();
    FileDialogRequest request;
    request.title = "Open Encrypted File...";
    request.filter =
        "All Formats (*.exe,*.enc)|*.exe;*.enc|Encrypted Files ( *.enc ) | *.enc|Executables( *.exe ) | *.exe|";
    request.defaultExtension = "enc";
    request.mustExist = true;
    request.askBeforeOverwrite = true;
    const std::vector<std::string> chosen = ui.OpenFileDialog(request);
    // A cancelled dialog gives no path; only the first chosen file is opened.
    if (chosen.empty() || chosen.front().empty()) return;

    // The old list is cleared before the new path is stored and read.
    ResetWindow();
    SetTitle(TITLE_AFTER_OPEN + FileNamePart(chosen.front()));
    openedArchivePath = chosen.front();
    OpenCurrentArchive();
}

void CTessarinDlg::CloseArchive() {
    ResetWindow();
    SetArchiveButtons("Create", false);
}

void CTessarinDlg::OpenCurrentArchive() {
    // The mode and buttons are switched first; a failed open undoes them through CloseArchive.
    mode.store(WindowMode::OpenedArchive);
    SetArchiveButtons("Extract", true);
    OpenRequest request;
    request.archivePath = openedArchivePath;
    request.passPhraseAttempts = PASS_PHRASE_ATTEMPTS;
    OpeningReport opening(ui);
    const OpenOutcome outcome = OpenArchive(request, engine, archive, opening);
    // On any failure the window returns to the state for creating an archive, with an empty list.
    if (outcome.result != OperationResult::Done) {
        CloseArchive();
        return;
    }
    // The list shows this reading: a change refuses when the archive is another by then.
    openedArchiveIdentity = outcome.identity;
    ShowEntries(list, outcome.entries);
}


namespace {

// One row per entry, as the list shows an opened archive's files.
void ShowEntries(CFileListModel& list, const std::vector<ListedEntry>& entries) {
    for (const ListedEntry& entry : entries) {
        // The same display name gives both the icon and the row text.
        const std::string name = DisplayName(entry.name, entry.flags);
        // A row counts as encrypted when any algorithm bit is set in the entry's flags.
        const bool encrypted = (entry.flags & FLAG_ALGORITHMS) != 0;
        const int row = list.AppendRow(list.AddFileIcon(name), name);
        // The entry index is kept on the row so that a later removal can map rows back to entries.
        list.SetEntry(row, entry.index);
        list.SetCell(row, COL_ENCRYPT, encrypted ? IMAGE_ON : IMAGE_OFF, "");
        list.SetCell(row, COL_ALGORITHM, IMAGE_NONE, AlgorithmText(entry.flags));
        list.SetCell(row, COL_COMPRESS, (entry.flags & FLAG_COMPRESSED) ? IMAGE_ON : IMAGE_OFF, "");
        list.SetCell(row, COL_SIZE, IMAGE_NONE, std::to_string(entry.storedSize));
        list.SetCell(row, COL_PATH, IMAGE_NONE, DisplayFolder(entry.name));
        list.SetCell(row, COL_DELETE_ORIGINAL, (entry.flags & FLAG_DELETE_ORIGINAL) ? IMAGE_ON : IMAGE_OFF, "");
    }
}

}  // namespace
