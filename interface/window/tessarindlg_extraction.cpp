// Extraction: all entries on the worker thread with the progress window, or the selected
// rows on the user-interface thread, both by the extraction operation; what it reports
// becomes the window's messages, labels and bar steps.
#include <algorithm>

#include "archive/entryname.h"
#include "bindings/changemessages.h"
#include "bindings/workfolder.h"
#include "archive/destinationfolder.h"
#include "operations/extract.h"
#include "operations/filebarwatch.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "window/tessarindlg.h"

namespace {

constexpr char CANCELED_TEXT[] = "Process canceled by user..";
constexpr char EXTRACT_FAILED_TEXT[] = "Error occured: Couldn't Extract file(s)";

// The operation's reports in the window's words. With a progress window (Extract All) its
// labels and bars follow the entries; without one (the selected rows) nothing is shown
// but the messages.
class CWindowExtraction : public ExtractCallback {
public:
    CWindowExtraction(CTessarinDlg& window, CProgressModel* progress, const std::atomic<int>& stop)
        : window_(window), ui_(window.ui), progress_(progress), stop_(stop) {}

    // The archive was refused before anything was extracted: changed or unreadable.
    bool ArchiveRefused() const { return archiveRefused_; }

    const std::atomic<int>* StopFlag() const override { return &stop_; }

    void Stage(const ExtractEntryInfo& entry, ExtractStage stage) override {
        // Without a progress window everything runs on this thread.
        if (stage == ExtractStage::Copying || stage == ExtractStage::Placing) entryStarted_.store(true);
        if (!progress_ || stage == ExtractStage::Placing) inHand_ = entry;
        if (!progress_) return;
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

    std::unique_ptr<CFileBarWatch> WatchRead(const std::string& workingFile) override {
        return progress_ ? std::make_unique<CFileBarWatch>(*progress_, workingFile) : nullptr;
    }

    OverwriteAnswer AskOverwrite(const ExtractEntryInfo& entry, const std::string& existingPath,
                                 bool storedPlain) override {
        // A plain file's question names where it goes; a decoded file's, its name.
        const bool yes = storedPlain ? ui_.MessageBox("Overwrite existing file?", existingPath, MsgButtons::YesNo,
                                                      MsgIcon::None) == MsgAnswer::Yes
                                     : ::AskOverwrite(ui_, entry.fileName);
        return yes ? OverwriteAnswer::Yes : OverwriteAnswer::No;
    }

    void EngineMessages(const std::vector<DeferredMessage>& messages) override { ShowMessages(messages, ui_); }

    void Failed(const OperationFailure& failure) override {
        const std::string reason = plat::WithSystemReason(failure.path, failure.systemError);
        switch (failure.kind) {
            case FailureKind::UnsafeName:
                ui_.MessageBox("Unsafe file name in the archive; the file was not extracted:\n" + failure.path, "",
                               MsgButtons::Ok, MsgIcon::Stop);
                break;
            case FailureKind::ArchiveChangedElsewhere:
                archiveRefused_ = true;
                window_.ReportArchiveChangedElsewhere();
                break;
            case FailureKind::ArchiveUnreadable:
                archiveRefused_ = true;
                Say(UnreadableArchiveText(failure.path, failure.systemError));
                break;
            case FailureKind::ArchiveDamaged:
            case FailureKind::WorkFolderFull:
            case FailureKind::WorkFolderUnusable:
                // The directory unreadable says no more than its reason; a selected row's
                // copy names the row.
                if (!entryStarted_.load()) Say(failure.systemError ? Extracting(reason) : EXTRACT_FAILED_TEXT);
                else if (!progress_) Say(Extracting(inHand_.fileName + ":\n" + reason));
                else Say(Extracting(reason));
                break;
            case FailureKind::DecodeFailed:
                // Without a reason the bindings have said why.
                if (failure.systemError) Say(Extracting(plat::WithSystemReason(inHand_.fileName, failure.systemError)));
                break;
            case FailureKind::FolderInTheWay: window_.ReportFolderInTheWay(failure.path); break;
            case FailureKind::LinkInPath:
                ui_.MessageBox("Couldn't extract " + inHand_.fileName + ":\n" + failure.path +
                                   " is a symbolic link; nothing is written through it.",
                               "", MsgButtons::Ok, MsgIcon::Stop);
                break;
            default: Say(Extracting(reason)); break;
        }
    }

private:
    static std::string Extracting(const std::string& detail) { return std::string(EXTRACT_FAILED_TEXT) + "\n" + detail; }
    void Say(const std::string& text) { ui_.MessageBox(text, "", MsgButtons::Ok, MsgIcon::None); }

    CTessarinDlg& window_;
    UiHost& ui_;
    CProgressModel* progress_;
    const std::atomic<int>& stop_;
    ExtractEntryInfo inHand_;  // the entry whose outcome is being told
    std::atomic<bool> entryStarted_{false};
    bool archiveRefused_ = false;
};

ExtractRequest RequestOf(const CTessarinDlg& window, const std::string& destination) {
    ExtractRequest request;
    request.archivePath = window.openedArchivePath;
    request.archiveIdentity = window.openedArchiveIdentity;
    request.firstEntry = EndsInExe(window.openedArchivePath) ? 2 : 0;
    request.destinationFolder = destination;
    return request;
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

void CTessarinDlg::ExtractionWorker() {
    busy.store(1);
    CProgressModel& p = *progress;
    p.Show();
    p.SetProcessLabel("Extracting Files...");
    const int rows = std::max(list.RowCount(), 1);
    p.SetFileStep(50 / rows);
    p.SetProcessStep(90 / rows);

    ExtractRequest request = RequestOf(*this, engine.destinationFolder);
    request.everyEntry = true;
    request.overwrite = OverwritePolicy::Ask;
    request.threads = ThreadsForRun();
    CWindowExtraction steps(*this, &p, p.cancelFlag);
    const OperationResult result = ExtractEntries(engine, request, steps);

    if (result == OperationResult::Failed && !p.Stopped()) {
        if (!steps.ArchiveRefused()) ClearWorkFolder(workFolder);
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
        ClearWorkFolder(workFolder);
        p.Close();
        ui.MessageBox(CANCELED_TEXT, "", MsgButtons::Ok, MsgIcon::None);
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
    engine.destinationFolder = destination;
    if (!EnsureWorkFolder()) return -1;
    ForgetSweptFolders();

    ExtractRequest request = RequestOf(*this, destination);
    for (const int row : list.SelectedRows()) request.entries.push_back(row + request.firstEntry);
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
    ClearWorkFolder(workFolder);
    if (everyEntryExtracted) *everyEntryExtracted = result == OperationResult::Done;
    return 0;
}

void CTessarinDlg::ReportFolderInTheWay(const std::string& path) {
    ui.MessageBox("A folder is in the way; the file was not extracted:\n" + path, "", MsgButtons::Ok, MsgIcon::Stop);
}
