// Extract and Extract All: the extraction operation on the program's own file, entry by
// entry, with the window's progress texts; the work folder is emptied and removed at the end of every command,
// however it ends.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "archive/entryname.h"
#include "bindings/workfolder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "stub/selfdecryptordlg.h"

namespace {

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
    if (engine_.WorkFolder().empty()) return;
    // Each working file is told before it goes.
    DeletionProgress deletion(*this);
    ClearWorkFolder(engine_.WorkFolder(), &deletion);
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
    engine_.SetWorkFolder(work);
    engine_.SetDestinationFolder(plat::WithTrailingSeparator(destination));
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

    ExtractRequest request = ExtractionRequest();
    for (const int row : rows) request.entries.push_back(EntryForRow(row));
    CStubExtraction steps(*this, StubProgressTexts::Selected, rows_[rows.front()].fileName);
    (void)ExtractEntries(engine_, request, steps);  // every failure is told on the way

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
    CProgressModel& p = *progress_;
    p.SetProcessLabel("Extracting Files");
    p.SetProcessStep(100 / n);
    p.SetFileStep(30 / n);
    p.SetProcessPosition(0);
    p.SetFilePosition(0);

    ExtractRequest request = ExtractionRequest();
    request.everyEntry = true;
    CStubExtraction steps(*this, StubProgressTexts::All, rows_.front().fileName);
    (void)ExtractEntries(engine_, request, steps);  // every failure is told on the way

    p.SetProcessLabel("Deleting temporary Files..");
    FinishExtraction(n);
}

ExtractRequest CSelfDecryptorDlg::ExtractionRequest() const {
    ExtractRequest request;
    request.archivePath = archivePath_;
    request.archiveIdentity = archive_.ReadIdentity();
    request.firstEntry = 2;
    request.destinationFolder = engine_.DestinationFolder();
    request.overwrite = overwriteWithoutPrompting ? OverwritePolicy::Replace : OverwritePolicy::Ask;
    return request;
}
