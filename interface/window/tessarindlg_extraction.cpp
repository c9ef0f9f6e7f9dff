// Extraction: all entries on the worker thread with the progress window, or the selected
// rows on the user-interface thread, both by the extraction operation; what it reports
// becomes the window's messages, labels and bar steps.
#include <algorithm>

#include "archive/entryname.h"
#include "bindings/workfolder.h"
#include "archive/destinationfolder.h"
#include "operations/creationreport.h"
#include "operations/extract.h"
#include "operations/extractionreport.h"
#include "operations/filebarwatch.h"
#include "port/progressmodel.h"
#include "window/tessarindlg.h"

namespace {

// The operation's reports in the window's words. With a progress window (Extract All) its
// labels and bars follow the entries; without one (the selected rows) nothing is shown
// but the messages.
class CWindowExtraction : public ExtractionReport {
public:
    CWindowExtraction(CTessarinDlg& window, CProgressModel* progress, const std::atomic<int>& stop)
        : ExtractionReport(window.Ui(), progress == nullptr, [&window] { window.ReportArchiveChangedElsewhere(); }),
          progress_(progress),
          stop_(stop) {}

    const std::atomic<int>* StopFlag() const override { return &stop_; }

    std::unique_ptr<CFileBarWatch> WatchRead(const std::string& workingFile) override {
        return progress_ ? std::make_unique<CFileBarWatch>(*progress_, workingFile) : nullptr;
    }

private:
    void ShowStage(const ExtractEntryInfo& entry, ExtractStage stage) override {
        CProgressModel& p = *progress_;
        switch (stage) {
            case ExtractStage::Copying:
                p.SetProcessLabel("Extracting Files...");
                p.SetFileLabel(NameWithoutSuffixes(entry.storedName, entry.flags));
                break;
            case ExtractStage::Decrypting: p.SetProcessLabel("Decrypting..."); break;
            case ExtractStage::Uncompressing: p.SetProcessLabel("Uncompressing..."); break;
            case ExtractStage::Placing: p.StepFile(); break;
            case ExtractStage::Done:
                p.SetFileLabel(NameWithoutSuffixes(entry.storedName, entry.flags));
                p.StepFile();
                p.StepProcess();
                break;
            case ExtractStage::Refused: p.StepProcess(); break;
        }
    }

    CProgressModel* progress_;
    const std::atomic<int>& stop_;
};

}  // namespace

ExtractRequest CTessarinDlg::ExtractionRequest(const std::string& destination) const {
    ExtractRequest request;
    request.archivePath = openedArchivePath;
    request.archiveIdentity = openedArchiveIdentity;
    request.firstEntry = EndsInExe(openedArchivePath) ? 2 : 0;
    request.destinationFolder = destination;
    return request;
}

void CTessarinDlg::ExtractAll() {
    // Not every caller guards: a second worker must never start beside the first.
    if (RefuseWhenBusy()) return;
    if (Mode() != WindowMode::OpenedArchive || list.RowCount() == 0) return;
    const std::string folder = ui.ChooseFolder("Select Folder", "Extract to the folder ", "");
    if (folder.empty()) return;

    JoinWorker();
    progress = std::make_unique<CProgressModel>(&ui);
    engine.SetDestinationFolder(folder);
    if (!EnsureWorkFolder()) return;
    ForgetSweptFolders();
    busy.store(1);
    StartWorker([this] { ExtractionWorker(); });
}

void CTessarinDlg::ExtractionWorker() {
    busy.store(1);
    CProgressModel& p = *progress;
    p.Show();
    p.SetProcessLabel("Extracting Files...");
    const int rows = std::max(list.RowCount(), 1);
    p.SetFileStep(50 / rows);
    p.SetProcessStep(90 / rows);

    ExtractRequest request = ExtractionRequest(engine.DestinationFolder());
    request.everyEntry = true;
    request.overwrite = OverwritePolicy::Ask;
    request.threads = ThreadsForRun();
    CWindowExtraction steps(*this, &p, p.cancelFlag);
    const OperationResult result = ExtractEntries(engine, request, steps);

    if (result == OperationResult::Failed && !p.Stopped()) {
        if (!steps.ArchiveRefused()) ClearWorkFolder(WorkFolder());
        p.MarkFinished();
        p.Close();
    } else if (!p.Stopped()) {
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
        ClearWorkFolder(WorkFolder());
        p.Close();
        SayProcessCancelled(ui);
    }
    busy.store(0);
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
    engine.SetDestinationFolder(destination);
    if (!EnsureWorkFolder()) return -1;
    ForgetSweptFolders();

    ExtractRequest request = ExtractionRequest(destination);
    request.entries = list.EntriesOf(list.SelectedRows());
    // Without the ask flag only a plain file's own question remains.
    request.overwrite = askBeforeOverwrite ? OverwritePolicy::Ask : OverwritePolicy::AskForStoredFiles;
    CWindowExtraction steps(*this, nullptr, stopSelected);
    const OperationResult result = ExtractEntries(engine, request, steps);
    stopSelected.store(0);
    // Rows name entries of the archive as it was read: another one is not extracted from.
    if (steps.ArchiveRefused()) {
        OfferReopen();
        return -1;
    }
    ClearWorkFolder(WorkFolder());
    if (everyEntryExtracted) *everyEntryExtracted = result == OperationResult::Done;
    return 0;
}
