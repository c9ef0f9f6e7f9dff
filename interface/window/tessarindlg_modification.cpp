// Changing an opened archive: removing the selected files and adding files through the
// add-files dialog. The new archive is written beside the old one, sealed with its file
// fingerprint, read back and renamed into place: a failure at any moment leaves either the
// old archive or the new one, whole.
#include <unistd.h>

#include <algorithm>

#include "archive/archivelock.h"
#include "archive/entryname.h"
#include "archive/temporaryarchive.h"
#include "bindings/changemessages.h"
#include "operations/open.h"
#include "operations/remove.h"
#include "window/addfiledlg.h"
#include "window/changereport.h"
#include "platform/files.h"
#include "platform/systemreason.h"
#include "platform/paths.h"
#include "port/progressmodel.h"
#include "window/rowpreparation.h"
#include "window/tessarindlg.h"
#include "bindings/workfolder.h"
#include "bindings/libraryhold.h"
#include "bindings/scopedworkingfolder.h"

namespace {

constexpr char ERROR_CAPTION[] = "Error Occured";
constexpr char WRITE_FAILED_TEXT[] = "Internal Error:Couldn't write file";

}  // namespace

namespace {

// Removal in the window's words.
class RemovalReport : public WindowChangeReport {
public:
    using WindowChangeReport::WindowChangeReport;

private:
    bool OwnFailure(const OperationFailure& failure) override {
        UiHost& ui = window_.ui;
        if (failure.kind == FailureKind::ArchiveEmpty) {
            ui.MessageBox("An archive must keep at least one file: " + archivePath_ + " was left unchanged.", "Remove",
                          MsgButtons::Ok, MsgIcon::Exclamation);
            return true;
        }
        if (failure.kind != FailureKind::ArchiveNotWritten) return false;
        if (Step() == ChangeStep::Write) {
            ui.MessageBox(WithFileReason("Couldn't remove the file(s): " + archivePath_ +
                                             " could not be rewritten and was left unchanged.",
                                         failure.path, failure.systemError),
                          ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
            return true;
        }
        if (Step() == ChangeStep::Seal) {
            ui.MessageBox(WithFileReason("Couldn't write File finger print:The archive " + archivePath_ +
                                             " was left unchanged.",
                                         failure.path, failure.systemError),
                          "", MsgButtons::Ok, MsgIcon::None);
            return true;
        }
        return false;
    }
};

}  // namespace

void CTessarinDlg::RemoveFromArchive(const std::vector<int>& ascendingPositions) {
    if (RefuseWhenBusy() || ascendingPositions.empty()) return;
    RemoveRequest request{openedArchivePath, {}, openedArchiveIdentity};
    const int first = FirstUserEntry(openedArchivePath);
    for (const int position : ascendingPositions) request.entryIndexes.push_back(position + first);
    RemovalReport report(*this, openedArchivePath, true);
    const ChangeOutcome outcome = RemoveEntries(request, engine, archive, report);
    if (outcome.result != OperationResult::Done) {
        OfferReopen();
        return;
    }
    openedArchiveIdentity = outcome.identity;
    int removed = 0;
    for (const int position : ascendingPositions) list.DeleteRow(position - removed++);
    ui.MessageBox("Archive has been successfully Modified", "", MsgButtons::Ok, MsgIcon::None);
}

void CTessarinDlg::AddToArchiveWorker(CAddFileDlg& dialog) {
    // The libraries stay loaded for the whole run.
    const bindings::LibraryHold hold(engine);
    CProgressModel& p = *dialog.progress;
    auto finish = [&] {
        ClearWorkFolder(workFolder);
        p.MarkFinished();
        p.Close();
        dialog.done.store(1);
        dialog.busy.store(0);
    };

    const int rows = std::min<int>(dialog.list.RowCount(), static_cast<int>(dialog.fullPaths.size()));
    const std::string path = openedArchivePath;
    // Refused before anything is done: more entries than the table holds, or a size an
    // archive cannot store.
    const int present = archive.ReadDirectory(path) == ARCHIVE_SUCCESS ? archive.GetEntryCount() : -1;
    if (present < 0) {
        ui.MessageBox(WRITE_FAILED_TEXT, "", MsgButtons::Ok, MsgIcon::None);
        finish();
        return;
    }
    if (rows > MAX_ENTRIES - present) {
        ui.MessageBox("Couldn't add the file(s): the archive can hold at most " +
                          std::to_string(MaxUserRows()) + " files.",
                      ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
        finish();
        return;
    }
    if (rows == 0 || RefuseOversizedFiles(dialog.fullPaths, plat::FileSize(path)) || !EnsureWorkFolder()) {
        finish();
        return;
    }

    p.SetProcessStep(35 / rows);
    p.SetFileStep(50);
    std::vector<std::string> originals(static_cast<size_t>(rows));
    std::vector<std::string> folderParts(static_cast<size_t>(rows));
    std::vector<uint32_t> flags(static_cast<size_t>(rows), 0);
    std::vector<RowOptions> options(static_cast<size_t>(rows));
    std::vector<ArchivedOriginal> marked;
    for (int i = 0; i < rows; ++i) {
        originals[i] = dialog.fullPaths[i];
        options[i] = dialog.list.Options(i);
        folderParts[i] = options[i].folderPart;
    }
    // The entry index of a marked original is known once the archive is read under the lock.
    const RowRun run{originals, options, 0, "Compressing..", "Encrypting..", true,
                     [&](int row) { return "Couldn't add " + originals[row] + ":\nit could not be "; },
                     [&] {
                         p.StepProcess();
                         p.StepFile();
                         p.StepProcess();
                         p.StepFile();
                     }};
    const bool failed = !PrepareRows(run, engine, ThreadsForRun(), ui, p, dialog.fullPaths, flags, marked);
    p.SetProcessPosition(70);
    p.SetFilePosition(0);

    if (failed || p.Stopped()) {
        const bool canceled = !failed;
        for (int i = 0; i < rows; ++i)
            if (!originals[i].empty()) dialog.fullPaths[i] = originals[i];
        finish();
        if (canceled) ui.MessageBox("Execution canceled by user..", "", MsgButtons::Ok, MsgIcon::None);
        return;
    }

    p.SetProcessLabel("Adding files to archive..");
    // The change lock is held from reading the archive to destroying the originals.
    CArchiveChangeLock lock;
    if (!BeginArchiveChange(lock, path, openedArchiveIdentity, true)) {
        archive.ResetEntries();
        finish();
        return;
    }
    const std::vector<std::string> working(dialog.fullPaths.begin(), dialog.fullPaths.begin() + rows);
    // Named after the person's files: a working file's name may be a stand-in.
    std::vector<std::string> entryNames(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        entryNames[i] = folderParts[i] + StoredFileName(FileNamePart(originals[i]), flags[i]);
    CTemporaryArchive written;
    const int appended = archive.AppendEntries(path, working, entryNames, flags.data(), written);
    if (appended != 0) {
        ui.MessageBox(archive.LastSystemError() != 0
                          ? std::string(WRITE_FAILED_TEXT) + ":\n" +
                                plat::WithSystemReason(archive.LastFailedPath().empty() ? path : archive.LastFailedPath(),
                                                       archive.LastSystemError())
                          : std::string(WRITE_FAILED_TEXT),
                      "", MsgButtons::Ok, MsgIcon::None);
        const int refused = archive.RefusedEntry() - (archive.GetEntryCount() - rows);
        if (archive.LastWriteRefusal() != CPayloadArchive::WriteRefusal::None && refused >= 0 && refused < rows)
            ui.MessageBox("Couldn't add " + originals[refused] +
                              (archive.LastWriteRefusal() == CPayloadArchive::WriteRefusal::NameLength
                                   ? ":\nits name is too long for an archive."
                                   : ":\nan archive must stay below 2147483648 bytes."),
                          ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
        archive.ResetEntries();
        finish();
        return;
    }
    // The new entries are the last ones of the new archive.
    const int firstNew = archive.GetEntryCount() - rows;
    int error = 0;
    const bool sealed = SealArchive(written, &error);
    if (!sealed) ui.MessageBox(WithFileReason(WRITE_FAILED_TEXT, written.Path(), error), "", MsgButtons::Ok, MsgIcon::None);
    if (!sealed || !PutArchiveInPlace(written, lock.TargetPath())) {
        written.Discard();
        archive.ResetEntries();
        finish();
        return;
    }
    p.SetProcessPosition(90);

    for (int i = 0; i < rows; ++i) {
        const ListRow source = dialog.list.Row(i);
        const std::string& name = source.cells[COL_NAME].text;
        const int row = list.AppendRow(list.AddFileIcon(name), name);
        for (int column = COL_ENCRYPT; column < COLUMN_COUNT; ++column)
            list.SetCell(row, column, source.cells[column].image, source.cells[column].text);
    }
    // The archive holding them is complete, verified and in place; the lock is still held.
    for (ArchivedOriginal& original : marked) original.entryIndex += firstNew;
    // Read back through the descriptor: the very archive that was put in place.
    DestroyArchivedOriginals(marked, written.ReadPath(), nullptr);
    openedArchiveIdentity = plat::IdentityOfDescriptor(written.Descriptor());
    lock.Release();

    archive.ResetEntries();
    p.SetFilePosition(100);
    p.SetProcessPosition(100);
    finish();
}
