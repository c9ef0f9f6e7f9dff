// Extract and Extract All: stored bytes copied from the program's own file into the work
// folder, decrypted, uncompressed and placed into the destination folder; the work folder
// is emptied and removed at the end of every command, however it ends.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "archive/entryname.h"
#include "archive/shellfileop.h"
#include "bindings/workfolder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "stub/selfdecryptordlg.h"

namespace {

constexpr char EXTRACT_FAILED_TEXT[] = "Error occured: Couldn't Extract file(s)";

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
    DeletionProgress deletion(*this);
    ClearWorkFolder(engine_.workFolder, &deletion);
}

void CSelfDecryptorDlg::ReportFileError(const std::string& fileName) {
    ui_.MessageBox(std::string(EXTRACT_FAILED_TEXT) + "\n" + fileName, "", MsgButtons::Ok, MsgIcon::None);
}

void CSelfDecryptorDlg::ReportUnsafeName(const std::string& entryName) {
    ui_.MessageBox("Unsafe file name in the archive; the file was not extracted:\n" + entryName, "",
                   MsgButtons::Ok, MsgIcon::Stop);
}

bool CSelfDecryptorDlg::PrepareExtraction() {
    const std::string destination = destinationFolder;
    if (destination.empty() || destination[0] != plat::kFolderSeparator) {
        ui_.MessageBox("The folder:\n\n" + destination + "\n\nis invalid. Please reenter.", "", MsgButtons::Ok,
                       MsgIcon::Exclamation);
        return false;
    }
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
}

bool CSelfDecryptorDlg::DecryptStep(const PayloadEntry& entry) {
    if (!(entry.flags & FLAG_ALGORITHMS)) return true;
    return engine_.DecryptEntryFile(entry.name, DecryptionCodeOf(entry.flags), (entry.flags & FLAG_COMPRESSED) != 0,
                                    !overwriteWithoutPrompting) == 0;
}

void CSelfDecryptorDlg::UncompressStep(const PayloadEntry& entry) {
    if (entry.flags & FLAG_COMPRESSED) engine_.UncompressEntryFile(entry.name, entry.flags, !overwriteWithoutPrompting);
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
    CProgressModel& p = *progress_;
    const int s = static_cast<int>(rows.size());
    p.SetProcessStep(33);
    p.SetFileStep(90 / s);
    p.SetProcessPosition(0);
    p.SetFilePosition(0);

    for (const int row : rows) {
        if (p.Stopped()) break;
        const int index = EntryForRow(row);
        const std::string shown = rows_[row].fileName;
        p.SetProcessLabel(archive_.GetEntry(index).name);
        p.SetFileLabel("Extracting...");
        p.SetProcessPosition(0);
        const int copied = archive_.ExtractEntry(index, archivePath_, engine_.workFolder);
        const PayloadEntry entry = archive_.GetEntry(index);
        if (copied == ARCHIVE_UNSAFE_NAME) {
            ReportUnsafeName(entry.name);
            continue;
        }
        if (copied != ARCHIVE_SUCCESS) {
            ReportFileError(shown);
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

    p.SetProcessLabel("Removing temporary files");
    p.SetFileLabel("");
    FinishExtraction(s);
}

std::string CSelfDecryptorDlg::FirstEntryNotCopied() const {
    for (const StubRow& row : rows_) {
        const PayloadEntry entry = archive_.GetEntry(row.entry);
        if (!IsSafeEntryName(entry.name)) continue;
        if (!plat::FileExists(engine_.workFolder + SplitEntryName(entry.name).fileName)) return row.fileName;
    }
    return "";
}

void CSelfDecryptorDlg::ExtractAll() {
    if (Busy()) return;
    const int n = RowCount();
    if (n == 0) return;
    BusyScope busy(busy_);
    if (!PrepareExtraction()) return;
    CProgressModel& p = *progress_;
    p.SetProcessLabel("Extracting Files");
    p.SetProcessStep(100 / n);
    p.SetFileStep(30 / n);
    p.SetProcessPosition(0);
    p.SetFilePosition(0);

    const int copied = archive_.ExtractAllEntries(
        engine_.workFolder, archivePath_,
        [this](const PayloadEntry& entry) { OnProgressStep(entry.name, entry.flags, 0); }, &p.cancelFlag, 2);
    if (copied != ARCHIVE_SUCCESS && copied != ARCHIVE_UNSAFE_NAME) {
        ReportFileError(FirstEntryNotCopied());
        p.SetProcessLabel("Deleting temporary Files..");
        FinishExtraction(n);
        return;
    }
    const int count = archive_.GetEntryCount();
    std::vector<char> usable(count, 0);  // safe name and (when encrypted) decrypted

    p.SetProcessLabel("Decrypting Files...");
    p.SetProcessPosition(0);
    p.SetProcessStep(100 / n);
    p.SetFileStep(30 / n);
    for (int i = 2; i < count && !p.Stopped(); ++i) {
        const PayloadEntry entry = archive_.GetEntry(i);
        p.SetFileLabel(DisplayName(entry.name, entry.flags));
        if (!IsSafeEntryName(entry.name))
            ReportUnsafeName(entry.name);
        else
            usable[i] = DecryptStep(entry);
        p.StepFile();
        p.StepProcess();
    }

    p.SetProcessLabel("Uncompressing Files...");
    p.SetProcessPosition(0);
    for (int i = 2; i < count && !p.Stopped(); ++i) {
        const PayloadEntry entry = archive_.GetEntry(i);
        p.SetFileLabel(DisplayName(entry.name, entry.flags));
        if (usable[i]) UncompressStep(entry);
        p.StepFile();
        p.StepProcess();
    }

    for (int i = 2; i < count && !p.Stopped(); ++i) {
        const PayloadEntry entry = archive_.GetEntry(i);
        if (usable[i] && IsStoredPlain(entry.flags) && PlacePlainEntry(entry.name) == -2) break;
    }

    p.SetProcessLabel("Deleting temporary Files..");
    FinishExtraction(n);
}

int CSelfDecryptorDlg::PlacePlainEntry(const std::string& entryName) {
    if (!IsSafeEntryName(entryName)) {
        ReportUnsafeName(entryName);
        return -1;
    }
    const EntryNameParts parts = SplitEntryName(entryName);
    const std::string source = engine_.workFolder + parts.fileName;
    const std::string relative = FolderPartToRelativePath(parts.folderPart);
    std::string targetFolder = engine_.destinationFolder;
    if (!relative.empty()) {
        targetFolder = plat::WithTrailingSeparator(targetFolder + relative);
        plat::CreateFolderTree(targetFolder);
    }
    const std::string target = targetFolder + parts.fileName;
    if (!overwriteWithoutPrompting && plat::FileExists(target) && !AskOverwrite(ui_, parts.fileName)) return -1;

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
        ReportFileError(target);
        return -2;
    }
    // The working copy is owner-only; a file handed to the person gets the usual mode.
    plat::GiveDefaultFileMode(target);
    return 0;
}
