// Extraction: all entries on the worker thread with the progress window, or the selected
// rows on the user-interface thread. Every entry name is checked before any path is
// built from it.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "archive/entryname.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "port/progressmodel.h"
#include "archive/shellfileop.h"
#include "window/tessarindlg.h"
#include "bindings/workfolder.h"
#include "archive/selfextractor_io.h"
#include "window/workingfolder.h"
#include "window/pinnedarchive.h"
#include "platform/systemreason.h"

namespace {

constexpr char CANCELED_TEXT[] = "Process canceled by user..";
constexpr char EXTRACT_FAILED_TEXT[] = "Error occured: Couldn't Extract file(s)";

// Decryption operation code, the bits tested in the order 0x01, 0x08, 0x04, 0x02.
int DecryptionCode(uint32_t flags) {
    if (flags & FLAG_DES) return 2;
    if (flags & FLAG_3DES) return 6;
    if (flags & FLAG_2DES) return 8;
    if (flags & FLAG_DESX) return 4;
    return 0;
}

bool IsPlain(uint32_t flags) { return (flags & (FLAG_ALGORITHMS | FLAG_COMPRESSED)) == 0; }

// The entry name less ".gz" when compressed and ".~en" when encrypted.
std::string WithoutSuffixes(const std::string& name, uint32_t flags) {
    size_t cut = 0;
    if (flags & FLAG_COMPRESSED) cut += 3;
    if (flags & FLAG_ALGORITHMS) cut += 4;
    return name.substr(0, name.size() > cut ? name.size() - cut : 0);
}

void ReportUnsafeName(UiHost& ui, const std::string& name) {
    ui.MessageBox("Unsafe file name in the archive; the file was not extracted:\n" + name, "",
                  MsgButtons::Ok, MsgIcon::Stop);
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
    busy.store(1);
    StartWorker([this] { ExtractionWorker(); });
}

void CTessarinDlg::ExtractProgressStep(const PayloadEntry& entry, CProgressModel& p) {
    p.SetFileLabel(WithoutSuffixes(entry.name, entry.flags));
    p.StepProcess();
    p.StepFile();
}

void CTessarinDlg::ExtractionWorker() {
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
        else ui.MessageBox(plat::WithSystemReason(EXTRACT_FAILED_TEXT, pinned.Error()), "", MsgButtons::Ok, MsgIcon::None);
        p.MarkFinished();
        p.Close();
        busy.store(0);
        return;
    }
    archive_io::StdioFile source;
    bool failed = archive.ReadDirectory(pinned.Path()) != ARCHIVE_SUCCESS || !source.Open(pinned.Path(), "rb");
    for (int index = first; !failed && index < archive.GetEntryCount(); ++index) {
        if (p.Stopped()) break;
        const PayloadEntry entry = archive.GetEntry(index);
        const ScopedWorkingFolder entryFolder(engine, 'e', index);
        p.SetProcessLabel("Extracting Files...");
        p.SetFileLabel(WithoutSuffixes(entry.name, entry.flags));
        const int copied = IsSafeEntryName(entry.name) ? archive.CopyEntryData(source.Get(), index, workFolder)
                                                       : ARCHIVE_UNSAFE_NAME;
        if (copied == ARCHIVE_UNSAFE_NAME) {
            ReportUnsafeName(ui, entry.name);
            p.StepProcess();
            continue;
        }
        if (copied != ARCHIVE_SUCCESS) {
            failed = true;
            break;
        }
        p.StepFile();
        if (entry.flags & FLAG_ALGORITHMS) p.SetProcessLabel("Decrypting...");
        else if (entry.flags & FLAG_COMPRESSED) p.SetProcessLabel("Uncompressing...");
        if (p.Stopped()) break;
        ExtractOneEntry(entry, true, &p);
        p.StepFile();
        p.StepProcess();
    }
    source.Close();
    // A copy that failed ends the run.
    if (failed && !p.Stopped()) {
        ui.MessageBox(EXTRACT_FAILED_TEXT, "", MsgButtons::Ok, MsgIcon::None);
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

void CTessarinDlg::ExtractOneEntry(const PayloadEntry& entry, bool askBeforeOverwrite, CProgressModel* p) {
    bool decrypted = true;
    if (entry.flags & FLAG_ALGORITHMS) {
        decrypted = engine.DecryptEntryFile(entry.name, DecryptionCode(entry.flags),
                                            (entry.flags & FLAG_COMPRESSED) != 0, askBeforeOverwrite) == 0;
    }
    if (p && (entry.flags & FLAG_COMPRESSED)) {
        p->SetProcessLabel("Uncompressing...");
        if (p->Stopped()) return;
    }
    // A compressed entry whose decryption failed has no working file to uncompress.
    if (decrypted && (entry.flags & FLAG_COMPRESSED))
        engine.UncompressEntryFile(entry.name, entry.flags, askBeforeOverwrite);
    if (IsPlain(entry.flags)) PlacePlainEntry(entry.name);
}

int CTessarinDlg::ExtractSelected(const std::string& folder, bool askBeforeOverwrite) {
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
    // Rows name entries of the archive as it was read: another one is not extracted from.
    const PinnedArchive pinned(openedArchivePath);
    if (pinned.Identity() != openedArchiveIdentity) {
        if (pinned.Opened()) ReportArchiveChangedElsewhere();
        else ui.MessageBox(plat::WithSystemReason(EXTRACT_FAILED_TEXT, pinned.Error()), "", MsgButtons::Ok, MsgIcon::None);
        OfferReopen();
        return -1;
    }

    const int first = EndsInExe(openedArchivePath) ? 2 : 0;
    for (const int row : list.SelectedRows()) {
        const int index = row + first;
        const ScopedWorkingFolder entryFolder(engine, 'e', index);
        const int copied = archive.ExtractEntry(index, pinned.Path(), workFolder);
        const PayloadEntry entry = archive.GetEntry(index);
        if (copied == ARCHIVE_UNSAFE_NAME || (copied == ARCHIVE_SUCCESS && !IsSafeEntryName(entry.name))) {
            ReportUnsafeName(ui, entry.name);
            continue;
        }
        // Without its working file the entry's later steps have nothing to work on.
        if (copied != ARCHIVE_SUCCESS) {
            ui.MessageBox(std::string(EXTRACT_FAILED_TEXT) + "\n" + list.GetCell(row, COL_NAME).text, "",
                          MsgButtons::Ok, MsgIcon::None);
            continue;
        }
        ExtractOneEntry(entry, askBeforeOverwrite);
    }
    ClearWorkFolder(workFolder);
    return 0;
}

int CTessarinDlg::PlacePlainEntry(const std::string& entryName) {
    if (!IsSafeEntryName(entryName)) {
        ReportUnsafeName(ui, entryName);
        return -2;
    }
    const EntryNameParts parts = SplitEntryName(entryName);
    const std::string source = plat::WithTrailingSeparator(workFolder) + parts.fileName;
    const std::string destination = plat::WithTrailingSeparator(engine.destinationFolder);
    const std::string relative = FolderPartToRelativePath(parts.folderPart);
    std::string targetFolder = destination;
    if (!relative.empty()) {
        targetFolder = plat::WithTrailingSeparator(destination + relative);
        plat::CreateFolderTree(targetFolder);
    }
    const std::string target = targetFolder + parts.fileName;
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        // A folder in the way is never written into or changed.
        ui.MessageBox("A folder is in the way; the file was not extracted:\n" + target, "", MsgButtons::Ok,
                      MsgIcon::Stop);
        return -2;
    }
    if (plat::FileExists(target) &&
        ui.MessageBox("Overwrite existing file?", target, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return -1;

    // A move within one file system; a copy (beside the target, renamed into place) across.
    bool placed = plat::ReplaceFile(source, target);
    if (!placed) {
        CShellFileOp copy;
        copy.SetFlags(CShellFileOp::FOF_SILENT | CShellFileOp::FOF_NOCONFIRMATION | CShellFileOp::FOF_FILESONLY);
        placed = copy.AddPath(CShellFileOp::SOURCE_LIST, source) &&
                 copy.AddPath(CShellFileOp::DESTINATION_LIST, target) && copy.Copy() == 0;
        if (placed) std::remove(source.c_str());
    }
    if (!placed) {
        ui.MessageBox(std::string(EXTRACT_FAILED_TEXT) + "\n" + target, "", MsgButtons::Ok, MsgIcon::None);
        return -2;
    }
    // The working copy is owner-only; a file handed to the person gets the usual mode.
    plat::GiveDefaultFileMode(target);
    return 0;
}
