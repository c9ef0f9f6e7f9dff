// Extraction: all entries on the worker thread with the progress window, or the selected
// rows on the user-interface thread. Every entry name is checked before any path is
// built from it.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "archive/entryname.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "port/progressmodel.h"
#include "archive/destinationfolder.h"
#include "operations/filebarwatch.h"
#include "operations/orderedrows.h"
#include "window/tessarindlg.h"
#include "operations/workerbindings.h"
#include "bindings/workfolder.h"
#include "archive/selfextractor_io.h"
#include "bindings/libraryhold.h"
#include "bindings/scopedworkingfolder.h"
#include "operations/pinnedarchive.h"
#include "platform/systemreason.h"
#include "bindings/changemessages.h"

namespace {

constexpr char CANCELED_TEXT[] = "Process canceled by user..";
constexpr char EXTRACT_FAILED_TEXT[] = "Error occured: Couldn't Extract file(s)";

void ReportUnsafeName(UiHost& ui, const std::string& name) {
    ui.MessageBox("Unsafe file name in the archive; the file was not extracted:\n" + name, "",
                  MsgButtons::Ok, MsgIcon::Stop);
}

// An entry copied out of the archive and decoded in its own working folder, ready to be
// placed.
struct DecodedEntry {
    bool unsafeName = false;
    bool copied = false;
    std::string copyDetail;  // why the copy failed: "path: reason", or "" without a reason
    int copyError = 0;       // errno of a failed write of the copy into the work folder
    int result = 0;          // of the last binding call: 0 decoded, else its failure (shown)
    int fileError = 0;       // the system's reason behind a failed step (-3: not shown yet)

    // The work folder had no room: the run ends with one message, whichever entry and
    // thread met it first.
    bool WorkFolderFull() const {
        return (!copied && IsFolderFullError(copyError)) || (result != 0 && IsFolderFullError(fileError));
    }
    std::vector<DeferredMessage> messages;
};

// Copies an entry's stored bytes from the open archive into the work folder. On failure
// detail says what failed: the archive (shown by its own name) or the work folder.
bool CopyEntry(const CPayloadArchive& archive, FILE* source, int index, const std::string& archiveName,
               const std::string& workFolder, std::string* detail, int* writeError,
               const std::atomic<int>* stop) {
    clearerr(source);
    errno = 0;
    if (archive.CopyEntryData(source, index, workFolder, stop) == ARCHIVE_SUCCESS) return true;
    const int error = errno;
    if (ferror(source)) {
        *detail = plat::WithSystemReason(archiveName, error);
    } else if (error != 0) {
        *writeError = error;
        *detail = plat::WithSystemReason(EnclosingWorkFolder(workFolder), error);
    } else {
        *detail = archiveName;  // its stored data ends early
    }
    return false;
}

DecodedEntry DecodeEntry(CEngineBindings& engine, const CPayloadArchive& archive, int index, archive_io::StdioFile& source,
                         const std::string& archivePath, const std::string& archiveName, CProgressModel& p) {
    const PayloadEntry entry = archive.GetEntry(index);
    DecodedEntry decoded;
    if (!IsSafeEntryName(entry.name)) {
        decoded.unsafeName = true;
        return decoded;
    }
    const ScopedWorkingFolder entryFolder(engine, 'e', index);
    p.SetProcessLabel("Extracting Files...");
    p.SetFileLabel(NameWithoutSuffixes(entry.name, entry.flags));
    // Each thread reads through a file of its own: the threads never share a position.
    if (!source.Get() && !source.Open(archivePath, "rb")) {
        decoded.copyDetail = plat::WithSystemReason(archiveName, errno);
        return decoded;
    }
    decoded.copied =
        CopyEntry(archive, source.Get(), index, archiveName, engine.workFolder, &decoded.copyDetail, &decoded.copyError,
                  engine.CallCancelFlag());
    if (!decoded.copied || p.Stopped()) return decoded;
    // The working file each step reads, for the file bar.
    const std::string work = plat::WithTrailingSeparator(engine.workFolder);
    std::string stored = SplitEntryName(entry.name).fileName;
    if (entry.flags & FLAG_ALGORITHMS) {
        p.SetProcessLabel("Decrypting...");
        CFileBarWatch bar(p, work + WorkingFileName(stored));
        decoded.result = engine.DecryptEntryFile(entry.name, DecryptionCodeOf(entry.flags), true, false);
        decoded.fileError = engine.LastFileError();
        if (decoded.result != 0) return decoded;
        bar.Finish();
        stored.resize(stored.size() - (sizeof ENCRYPTED_SUFFIX - 1));  // it ends so, or the call refused it
    }
    if (decoded.result == 0 && (entry.flags & FLAG_COMPRESSED) && !p.Stopped()) {
        p.SetProcessLabel("Uncompressing...");
        CFileBarWatch bar(p, work + WorkingFileName(stored));
        decoded.result = engine.UncompressInWorkFolder(entry.name, entry.flags);
        decoded.fileError = engine.LastFileError();
        if (decoded.result == 0) bar.Finish();
    }
    return decoded;
}

}  // namespace

void CTessarinDlg::ExtractAll() {
    // Not every caller guards: a second worker must never start beside the first.
    if (RefuseWhenBusy()) return;
    if (Mode() != WindowMode::OpenedArchive || list.RowCount() == 0) return;
    const std::string folder = ui.ChooseFolder("Select Folder", "Extract to the folder ", "");
    if (folder.empty()) return;

    JoinWorker();
    progress = std::make_unique<CProgressModel>(&ui);
    engine.destinationFolder = folder;
    if (!EnsureWorkFolder()) return;
    ForgetSweptFolders();
    busy.store(1);
    StartWorker([this] { ExtractionWorker(); });
}

void CTessarinDlg::ExtractProgressStep(const PayloadEntry& entry, CProgressModel& p) {
    p.SetFileLabel(NameWithoutSuffixes(entry.name, entry.flags));
    p.StepProcess();
    p.StepFile();
}

void CTessarinDlg::ExtractionWorker() {
    // The libraries stay loaded for the whole run.
    const bindings::LibraryHold hold(engine);
    busy.store(1);
    CProgressModel& p = *progress;
    p.Show();
    p.SetProcessLabel("Extracting Files...");
    const int rows = std::max(list.RowCount(), 1);
    p.SetFileStep(50 / rows);
    p.SetProcessStep(90 / rows);

    // Each entry is copied into a folder of its own and worked on there, so that entries
    // whose stored names meet ("x.txt" compressed and "x.txt.gz" plain) never share a
    // working file. The two libraries of a self-decrypting executable are not needed here.
    const int first = EndsInExe(openedArchivePath) ? 2 : 0;
    // The archive as it is now, read through one open file; it must still be the one whose
    // list the person sees.
    const PinnedArchive pinned(openedArchivePath);
    if (pinned.Identity() != openedArchiveIdentity) {
        if (pinned.Opened()) ReportArchiveChangedElsewhere();
        else ui.MessageBox(UnreadableArchiveText(openedArchivePath, pinned.Error()), "", MsgButtons::Ok, MsgIcon::None);
        p.MarkFinished();
        p.Close();
        busy.store(0);
        return;
    }
    bool failed = archive.ReadDirectory(pinned.Path()) != ARCHIVE_SUCCESS;
    // What ended the run early: "path: reason" (the archive, or the full work folder).
    std::string failure = failed && archive.ReadError() ? plat::WithSystemReason(openedArchivePath, archive.ReadError()) : "";
    const int count = failed ? 0 : archive.GetEntryCount();
    const int entries = std::max(count - first, 0);
    // Each entry is copied out and decoded in its own folder on one of several threads; the
    // finished files are placed in entry order on this one, where questions are asked.
    CWorkerBindings workers(engine, std::max(1, std::min(ThreadsForRun(), entries)));
    std::vector<archive_io::StdioFile> readers(static_cast<size_t>(workers.Threads()));
    std::vector<DecodedEntry> decoded(static_cast<size_t>(entries));
    RunRowsInOrder(
        entries, workers.Threads(),
        [&](int row, int slot) {
            decoded[row] = DecodeEntry(workers.Engine(slot), archive, first + row, readers[slot], pinned.Path(),
                                       openedArchivePath, p);
            decoded[row].messages = workers.TakeMessages(slot);
        },
        [&](int row) {
            const int index = first + row;
            const PayloadEntry entry = archive.GetEntry(index);
            const DecodedEntry& done = decoded[row];
            if (done.unsafeName) {
                ReportUnsafeName(ui, entry.name);
                p.StepProcess();
                return true;
            }
            if (!done.copied || done.WorkFolderFull()) {
                failed = true;
                failure = done.WorkFolderFull() ? plat::WithSystemReason(workFolder, done.copied ? done.fileError : done.copyError)
                                                : done.copyDetail;
                return false;
            }
            ShowMessages(done.messages, ui);
            p.StepFile();
            if (done.result == 0) {
                const ScopedWorkingFolder entryFolder(engine, 'e', index);
                if (IsStoredPlain(entry.flags)) {
                    PlacePlainEntry(entry.name);
                } else {
                    // Placed first: what was kept is known only afterwards.
                    const int placed = engine.PlaceFinishedEntry(entry.name, entry.flags, true);
                    ReportEntryOutcome(entry, placed, engine.LastKept(), 0);
                }
            } else {
                ReportEntryOutcome(entry, done.result, CEngineBindings::Kept::None, done.fileError);
            }
            p.SetFileLabel(NameWithoutSuffixes(entry.name, entry.flags));
            p.StepFile();
            p.StepProcess();
            return true;
        },
        [&] { return p.Stopped(); });
    // A copy that failed ends the run.
    if (failed && !p.Stopped()) {
        ui.MessageBox(failure.empty() ? std::string(EXTRACT_FAILED_TEXT) : std::string(EXTRACT_FAILED_TEXT) + "\n" + failure,
                      "", MsgButtons::Ok, MsgIcon::None);
        ClearWorkFolder(workFolder);
        p.MarkFinished();
        p.Close();
        busy.store(0);
        return;
    }

    if (!p.Stopped()) {
        p.SetProcessPosition(90);
        p.SetFilePosition(0);
        p.SetFileStep(50 / rows);
        p.SetProcessLabel("Removing Temp files..");
        ClearWorkFolderShowingProgress(p);
        p.SetFilePosition(100);
        p.SetProcessPosition(100);
        p.MarkFinished();
        p.Close();
    } else {
        ClearWorkFolder(workFolder);
        p.Close();
        ui.MessageBox(CANCELED_TEXT, "", MsgButtons::Ok, MsgIcon::None);
    }
    busy.store(0);
}

bool CTessarinDlg::ExtractOneEntry(const PayloadEntry& entry, bool askBeforeOverwrite, CProgressModel* p) {
    auto reportKept = [&](int result) {
        ReportEntryOutcome(entry, result, engine.LastKept(), engine.LastFileError());
        return result == 0;
    };
    if (IsStoredPlain(entry.flags)) return PlacePlainEntry(entry.name) == 0;
    bool done = true;
    if (entry.flags & FLAG_ALGORITHMS)
        done = reportKept(engine.DecryptEntryFile(entry.name, DecryptionCodeOf(entry.flags),
                                                  (entry.flags & FLAG_COMPRESSED) != 0, askBeforeOverwrite));
    if (p && (entry.flags & FLAG_COMPRESSED)) {
        p->SetProcessLabel("Uncompressing...");
        if (p->Stopped()) return false;
    }
    // A compressed entry whose decryption failed has no working file to uncompress.
    if (done && (entry.flags & FLAG_COMPRESSED))
        done = reportKept(engine.UncompressEntryFile(entry.name, entry.flags, askBeforeOverwrite));
    return done;
}

void CTessarinDlg::ReportEntryOutcome(const PayloadEntry& entry, int result, CEngineBindings::Kept kept, int fileError) {
    if (result == -1 && kept == CEngineBindings::Kept::FolderInTheWay) {
        // Where the entry's file goes.
        const EntryNameParts parts = SplitEntryName(entry.name);
        ReportFolderInTheWay(plat::WithTrailingSeparator(engine.destinationFolder) +
                             FolderPartToRelativePath(parts.folderPart) + DisplayName(entry.name, entry.flags));
    }
    if (result == -3)
        ui.MessageBox(std::string(EXTRACT_FAILED_TEXT) + "\n" +
                          plat::WithSystemReason(DisplayName(entry.name, entry.flags), fileError),
                      "", MsgButtons::Ok, MsgIcon::None);
}

int CTessarinDlg::ExtractSelected(const std::string& folder, bool askBeforeOverwrite, bool* everyEntryExtracted) {
    if (everyEntryExtracted) *everyEntryExtracted = false;
    // Runs on the user-interface thread; it must not compete with a worker for the work
    // folder.
    if (RefuseWhenBusy()) return -1;
    std::string destination = folder;
    if (destination.empty()) {
        destination = ui.ChooseFolder("Select Folder", "Extract to the folder ", "");
        if (destination.empty()) return -1;
    }
    engine.destinationFolder = destination;
    if (!EnsureWorkFolder()) return -1;
    ForgetSweptFolders();
    const bindings::LibraryHold hold(engine);
    // Rows name entries of the archive as it was read: another one is not extracted from.
    const PinnedArchive pinned(openedArchivePath);
    if (pinned.Identity() != openedArchiveIdentity) {
        if (pinned.Opened()) ReportArchiveChangedElsewhere();
        else ui.MessageBox(UnreadableArchiveText(openedArchivePath, pinned.Error()), "", MsgButtons::Ok, MsgIcon::None);
        OfferReopen();
        return -1;
    }

    const int first = EndsInExe(openedArchivePath) ? 2 : 0;
    // The directory and every entry's bytes are read through one open file.
    archive_io::StdioFile source;
    const bool readable = archive.ReadDirectory(pinned.Path()) == ARCHIVE_SUCCESS && source.Open(pinned.Path(), "rb");
    if (!readable) {
        const int error = archive.ReadError() ? archive.ReadError() : errno;
        ui.MessageBox(std::string(EXTRACT_FAILED_TEXT) + "\n" + plat::WithSystemReason(openedArchivePath, error), "",
                      MsgButtons::Ok, MsgIcon::None);
        ClearWorkFolder(workFolder);
        return 0;
    }
    bool everyOne = true;
    for (const int row : list.SelectedRows()) {
        // Raised by whoever answers the questions (end of input, Ctrl-C): no further entry.
        if (stopSelected.load() != 0) {
            everyOne = false;
            break;
        }
        const int index = row + first;
        const ScopedWorkingFolder entryFolder(engine, 'e', index);
        const PayloadEntry entry = archive.GetEntry(index);
        const std::string shownName = list.GetCell(row, COL_NAME).text;
        if (!IsSafeEntryName(entry.name)) {
            ReportUnsafeName(ui, entry.name);
            everyOne = false;
            continue;
        }
        // Without its working file the entry's later steps have nothing to work on.
        std::string detail;
        int writeError = 0;
        if (!CopyEntry(archive, source.Get(), index, openedArchivePath, workFolder, &detail, &writeError,
                       engine.CallCancelFlag())) {
            detail = shownName + ":\n" + detail;
        } else {
            everyOne = ExtractOneEntry(entry, askBeforeOverwrite) && everyOne;
            continue;
        }
        ui.MessageBox(std::string(EXTRACT_FAILED_TEXT) + "\n" + detail, "", MsgButtons::Ok, MsgIcon::None);
        everyOne = false;
    }
    stopSelected.store(0);
    ClearWorkFolder(workFolder);
    if (everyEntryExtracted) *everyEntryExtracted = everyOne;
    return 0;
}

int CTessarinDlg::PlacePlainEntry(const std::string& entryName) {
    if (!IsSafeEntryName(entryName)) {
        ReportUnsafeName(ui, entryName);
        return -2;
    }
    const EntryNameParts parts = SplitEntryName(entryName);
    const std::string source = plat::WithTrailingSeparator(workFolder) + WorkingFileName(parts.fileName);
    // Below the destination nothing is followed through a link, and a folder in the way is
    // never written into or changed.
    CDestinationFolder destination;
    PlaceResult placed = destination.Open(engine.destinationFolder, FolderPartToRelativePath(parts.folderPart), true);
    if (placed.outcome == PlaceOutcome::Placed) {
        const NameState state = destination.StateOf(parts.fileName);
        if (state == NameState::Folder) {
            ReportFolderInTheWay(destination.PathOf(parts.fileName));
            return -2;
        }
        if (state == NameState::Other && ui.MessageBox("Overwrite existing file?", destination.PathOf(parts.fileName),
                                                       MsgButtons::YesNo, MsgIcon::None) != MsgAnswer::Yes)
            return -1;
        placed = destination.Place(source, parts.fileName, plat::DefaultFileMode());
    }
    switch (placed.outcome) {
        case PlaceOutcome::Placed: return 0;
        case PlaceOutcome::FolderInTheWay: ReportFolderInTheWay(placed.offendingPath); break;
        case PlaceOutcome::LinkInPath:
            ui.MessageBox("Couldn't extract " + parts.fileName + ":\n" + placed.offendingPath +
                              " is a symbolic link; nothing is written through it.",
                          "", MsgButtons::Ok, MsgIcon::Stop);
            break;
        case PlaceOutcome::Failed:
            ui.MessageBox(std::string(EXTRACT_FAILED_TEXT) + "\n" +
                              plat::WithSystemReason(placed.offendingPath.empty() ? parts.fileName : placed.offendingPath,
                                                     placed.error),
                          "", MsgButtons::Ok, MsgIcon::None);
            break;
    }
    return -2;
}

void CTessarinDlg::ReportFolderInTheWay(const std::string& path) {
    ui.MessageBox("A folder is in the way; the file was not extracted:\n" + path, "", MsgButtons::Ok, MsgIcon::Stop);
}
