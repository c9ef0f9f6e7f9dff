// Extract and Extract All: each entry's stored bytes are copied from the program's own file
// into a working folder of the entry's own, decrypted, uncompressed and placed into the
// destination folder; the work folder is emptied and removed at the end of every command,
// however it ends.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "archive/entryname.h"
#include "archive/selfextractor_io.h"
#include "bindings/libraryhold.h"
#include "bindings/scopedworkingfolder.h"
#include "bindings/workfolder.h"
#include "platform/fileidentity.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "stub/selfdecryptordlg.h"

namespace {

// Each entry's working files lie in <work folder>e<entry>/, so that two entries whose
// stored names meet ("x.txt" compressed, "x.txt.gz" plain) never share a file.
constexpr char ENTRY_FOLDER_TAG = 'e';

// Marks the window busy for one command.
class BusyScope {
public:
    explicit BusyScope(std::atomic<int>& flag) : flag_(flag) { flag_.store(1); }
    ~BusyScope() { flag_.store(0); }

private:
    std::atomic<int>& flag_;
};

// ClearWorkFolder's report of each deleted file, turned into the progress step of kind 1.
class DeletionProgress : public WorkFolderProgress {
public:
    explicit DeletionProgress(CSelfDecryptorDlg& window) : window_(window) {}
    bool BeginClearing() override { return true; }
    void ClearingFile(const std::string& path) override { window_.OnProgressStep(plat::FileNameOf(path), 0, 1); }

private:
    CSelfDecryptorDlg& window_;
};

// The archive opened once for a command's copies; it must still be the file whose
// directory start-up read.
bool OpenArchive(archive_io::StdioFile& source, const std::string& path, const CPayloadArchive& archive) {
    return source.Open(path, "rb") && plat::IdentityOfDescriptor(fileno(source.Get())) == archive.ReadIdentity();
}

// The sub-folders (folders set) or the other items of a folder, links never taken for
// folders.
std::vector<std::string> ItemsOf(const std::string& folder, bool folders) {
    namespace fs = std::filesystem;
    std::vector<std::string> items;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        const bool isFolder = it->symlink_status(statusError).type() == fs::file_type::directory;
        if (!statusError && isFolder == folders) items.push_back(it->path().string());
    }
    return items;
}

// The entry's name, and the name it is extracted under (its suffixes taken off), stay
// inside the destination; checked before anything of the entry is copied, so that every
// refusal of a command is told in its one message.
bool LandsInsideTheDestination(const PayloadEntry& entry) {
    if (!IsSafeEntryName(entry.name)) return false;
    const EntryNameParts parts = SplitEntryName(entry.name);
    const std::string plain = DisplayName(entry.name, entry.flags);
    return StoredFileName(plain, entry.flags) == parts.fileName && IsSafeEntryName(parts.folderPart + plain);
}

}  // namespace

void CSelfDecryptorDlg::OnProgressStep(const std::string& item, uint32_t flags, int kind) {
    if (!progress_) return;
    if (kind == 0) progress_->SetFileLabel(NameWithoutSuffixes(item, flags));
    if (kind != 0 && kind != 1) return;
    progress_->StepFile();
    progress_->StepProcess();
}

void CSelfDecryptorDlg::DeleteTempFiles() {
    if (engine_.workFolder.empty()) return;
    // The entries' own folders first, each file told before it goes; ClearWorkFolder then
    // takes the rest and the folder itself.
    for (const auto& folder : ItemsOf(engine_.workFolder, true))
        for (const auto& file : ItemsOf(folder, false)) {
            OnProgressStep(plat::FileNameOf(file), 0, 1);
            std::remove(file.c_str());
        }
    DeletionProgress deletion(*this);
    ClearWorkFolder(engine_.workFolder, &deletion);
}

bool CSelfDecryptorDlg::PrepareExtraction() {
    const std::string destination = destinationFolder;
    if (destination.empty() || destination[0] != plat::kFolderSeparator) {
        ui_.MessageBox("The folder:\n\n" + destination + "\n\nis invalid. Please reenter.", "", MsgButtons::Ok,
                       MsgIcon::Exclamation);
        return false;
    }
    if (!CheckDestinationIsSafe(destination)) return false;
    if (!plat::CreateFolderTree(destination)) {
        ui_.MessageBox("The folder:\n\n" + destination + "\n\ncan not be created. Please double check.", "",
                       MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    // The work folder lies inside the private folder, so making it again after an earlier
    // command removed it cannot land anywhere another user prepared.
    const std::string work = private_.Path().empty() ? "" : private_.Path() + "work/";
    if (work.empty() || !plat::FolderExists(private_.Path()) ||
        (mkdir(work.c_str(), 0700) != 0 && errno != EEXIST) || !plat::FolderExists(work)) {
        ui_.MessageBox("Unable to create a temp folder", "", MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    // Checked again once it exists: a folder another user made meanwhile is refused too.
    if (!CheckDestinationIsSafe(destination)) return false;
    engine_.workFolder = work;
    engine_.destinationFolder = plat::WithTrailingSeparator(destination);
    progress_ = std::make_unique<CProgressModel>(&ui_);
    progress_->Show();
    return true;
}

void CSelfDecryptorDlg::FinishExtraction(int rows) {
    const int n = std::max(rows, 1);
    progress_->SetFileStep(10 / (2 * n));
    progress_->SetProcessStep(100 / (2 * n));
    progress_->SetProcessPosition(0);
    DeleteTempFiles();
    progress_->MarkFinished();
    progress_->Close();
    ReportRefusedEntries();
}

bool CSelfDecryptorDlg::DecryptStep(const PayloadEntry& entry) {
    if (!(entry.flags & FLAG_ALGORITHMS)) return true;
    const int result = engine_.DecryptEntryFile(entry.name, DecryptionCodeOf(entry.flags),
                                                (entry.flags & FLAG_COMPRESSED) != 0, !overwriteWithoutPrompting);
    ReportEntryOutcome(entry, result);
    return result == 0;
}

void CSelfDecryptorDlg::UncompressStep(const PayloadEntry& entry) {
    if (!(entry.flags & FLAG_COMPRESSED)) return;
    engineMessages_.SetCurrentFile(FolderPartToRelativePath(SplitEntryName(entry.name).folderPart) +
                                   DisplayName(entry.name, entry.flags));
    ReportEntryOutcome(entry, engine_.UncompressEntryFile(entry.name, entry.flags, !overwriteWithoutPrompting));
    engineMessages_.SetCurrentFile("");
}

void CSelfDecryptorDlg::Extract(const std::vector<int>& selectedRows) {
    if (Busy()) return;
    std::vector<int> rows;
    for (int row : selectedRows)
        if (row >= 0 && row < RowCount()) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) {
        ui_.MessageBox("Please Select the file(s) you want to Extract", "", MsgButtons::Ok, MsgIcon::None);
        return;
    }
    BusyScope busy(busy_);
    if (!PrepareExtraction()) return;
    const ScopedCallCancel stopCalls(engine_, progress_->cancelFlag);  // Cancel stops inside a file
    const bindings::LibraryHold hold(engine_);
    CProgressModel& p = *progress_;
    const int s = static_cast<int>(rows.size());
    p.SetProcessStep(33);
    p.SetFileStep(90 / s);
    p.SetProcessPosition(0);
    p.SetFilePosition(0);

    archive_io::StdioFile source;
    const bool opened = OpenArchive(source, archivePath_, archive_);
    for (const int row : rows) {
        if (p.Stopped()) break;
        const int index = EntryForRow(row);
        const PayloadEntry entry = archive_.GetEntry(index);
        const ScopedWorkingFolder entryFolder(engine_, ENTRY_FOLDER_TAG, index);
        p.SetProcessLabel(entry.name);
        p.SetFileLabel("Extracting...");
        p.SetProcessPosition(0);
        if (!LandsInsideTheDestination(entry)) {
            ReportUnsafeName(entry.name);
            continue;
        }
        if (!EntryFoldersAreSafe(entry)) continue;
        const int copied = opened ? archive_.CopyEntryData(source.Get(), index, engine_.workFolder, &progress_->cancelFlag)
                                  : ARCHIVE_SOURCE_OPEN_FAILED;
        if (copied == ARCHIVE_UNSAFE_NAME) {
            ReportUnsafeName(entry.name);
            continue;
        }
        if (copied != ARCHIVE_SUCCESS) {
            if (!p.Stopped()) ReportFileError(rows_[row].fileName);  // a cancel is no error
            break;
        }
        p.StepProcess();
        p.SetFileLabel("Decrypting...");
        const bool decrypted = DecryptStep(entry);
        p.StepProcess();
        p.SetFileLabel("UnCompressing...");
        if (decrypted) UncompressStep(entry);
        p.StepFile();
        p.StepProcess();
        if (IsStoredPlain(entry.flags) && PlacePlainEntry(entry.name) == -2) break;
    }
    source.Close();

    p.SetProcessLabel("Removing temporary files");
    p.SetFileLabel("");
    FinishExtraction(s);
}

void CSelfDecryptorDlg::ExtractAll() {
    if (Busy()) return;
    const int n = RowCount();
    if (n == 0) return;
    BusyScope busy(busy_);
    if (!PrepareExtraction()) return;
    const ScopedCallCancel stopCalls(engine_, progress_->cancelFlag);  // Cancel stops inside a file
    const bindings::LibraryHold hold(engine_);
    CProgressModel& p = *progress_;
    p.SetProcessLabel("Extracting Files");
    p.SetProcessStep(100 / n);
    p.SetFileStep(30 / n);
    p.SetProcessPosition(0);
    p.SetFilePosition(0);

    // The stored bytes of every user entry, newest first, each into its own folder.
    const int count = archive_.GetEntryCount();
    std::vector<char> usable(count, 0);  // copied, and (when encrypted) decrypted
    {
        archive_io::StdioFile source;
        const bool opened = OpenArchive(source, archivePath_, archive_);
        for (int index = count - 1; index >= 2; --index) {
            if (p.Stopped()) break;
            const PayloadEntry entry = archive_.GetEntry(index);
            if (!LandsInsideTheDestination(entry) || !EntryFoldersAreSafe(entry)) continue;
            const ScopedWorkingFolder entryFolder(engine_, ENTRY_FOLDER_TAG, index);
            const int copied = opened ? archive_.CopyEntryData(source.Get(), index, engine_.workFolder, &progress_->cancelFlag)
                                      : ARCHIVE_SOURCE_OPEN_FAILED;
            if (copied == ARCHIVE_UNSAFE_NAME) continue;  // told in the next pass
            if (copied != ARCHIVE_SUCCESS) {
                if (!p.Stopped()) ReportFileError(DisplayName(entry.name, entry.flags));  // a cancel is no error
                p.SetProcessLabel("Deleting temporary Files..");
                FinishExtraction(n);
                return;
            }
            usable[index] = 1;
            OnProgressStep(entry.name, entry.flags, 0);
        }
    }

    p.SetProcessLabel("Decrypting Files...");
    p.SetProcessPosition(0);
    p.SetProcessStep(100 / n);
    p.SetFileStep(30 / n);
    for (int i = 2; i < count && !p.Stopped(); ++i) {
        const PayloadEntry entry = archive_.GetEntry(i);
        p.SetFileLabel(DisplayName(entry.name, entry.flags));
        if (!LandsInsideTheDestination(entry)) {
            ReportUnsafeName(entry.name);
        } else if (usable[i]) {
            const ScopedWorkingFolder entryFolder(engine_, ENTRY_FOLDER_TAG, i);
            usable[i] = DecryptStep(entry);
        }
        p.StepFile();
        p.StepProcess();
    }

    p.SetProcessLabel("Uncompressing Files...");
    p.SetProcessPosition(0);
    for (int i = 2; i < count && !p.Stopped(); ++i) {
        const PayloadEntry entry = archive_.GetEntry(i);
        p.SetFileLabel(DisplayName(entry.name, entry.flags));
        if (usable[i]) {
            const ScopedWorkingFolder entryFolder(engine_, ENTRY_FOLDER_TAG, i);
            UncompressStep(entry);
        }
        p.StepFile();
        p.StepProcess();
    }

    for (int i = 2; i < count && !p.Stopped(); ++i) {
        const PayloadEntry entry = archive_.GetEntry(i);
        if (!usable[i] || !IsStoredPlain(entry.flags)) continue;
        const ScopedWorkingFolder entryFolder(engine_, ENTRY_FOLDER_TAG, i);
        if (PlacePlainEntry(entry.name) == -2) break;
    }

    p.SetProcessLabel("Deleting temporary Files..");
    FinishExtraction(n);
}
