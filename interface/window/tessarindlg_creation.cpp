// Creating an archive from the rows of a new archive through the creation operation, in
// the window's words and on its progress window; and what every pipeline shares: the work
// folder, the program folder, the thread count.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "bindings/changemessages.h"
#include "bindings/workfolder.h"
#include "operations/create.h"
#include "platform/paths.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "window/changereport.h"
#include "window/tessarindlg.h"

namespace {

constexpr char CANCELED_TEXT[] = "Process canceled by user..";
constexpr char ERROR_CAPTION[] = "Error Occured";
constexpr char INVALID_ARCHIVE_TEXT[] = "Couldn't create valid encrypted file";

class ProgressClearing : public WorkFolderProgress {
public:
    ProgressClearing(CProgressModel& progress, int rows) : progress_(progress), rows_(std::max(rows, 1)) {}
    bool BeginClearing() override {
        if (progress_.Stopped()) return false;
        progress_.SetFilePosition(50);
        progress_.SetFileStep((50 / rows_) * 2);
        return true;
    }
    void ClearingFile(const std::string& path) override {
        progress_.SetFileLabel(path);
        progress_.StepFile();
    }

private:
    CProgressModel& progress_;
    int rows_;
};

}  // namespace

// ---- shared by the pipelines ----

int CTessarinDlg::ThreadsForRun() const { return RunThreads(threadCount.load()); }

uint32_t CTessarinDlg::AlgorithmFlag(const std::string& algorithmText) {
    if (algorithmText == ALGORITHM_DES) return FLAG_DES;
    if (algorithmText == ALGORITHM_2DES) return FLAG_2DES;
    if (algorithmText == ALGORITHM_3DES) return FLAG_3DES;
    if (algorithmText == ALGORITHM_DESX) return FLAG_DESX;
    return 0;
}

bool IsPrivateFolder(const std::string& folder) {
    std::string bare = folder;
    while (bare.size() > 1 && bare.back() == plat::kFolderSeparator) bare.pop_back();
    struct stat st;
    return lstat(bare.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

bool CTessarinDlg::EnsureWorkFolder() {
    if (!workFolder.empty()) {
        const std::string folder = plat::WithTrailingSeparator(workFolder);
        // Cleared after the last operation: made again under the same name, owner-only.
        mkdir(folder.c_str(), S_IRWXU);
        // Marked again as alive: a folder cleared after the last operation lost its marker.
        if (IsPrivateFolder(folder) && MarkWorkFolderAlive(folder)) {
            workFolder = folder;
            return true;
        }
    }
    // The name is gone for good or belongs to someone else: a fresh private folder.
    return MakeWorkFolder() == WORK_FOLDER_OK;
}

std::string CTessarinDlg::ProgramFolder() const {
    const std::string folder = engine.LibraryPath("");
    return folder.empty() ? plat::OwnFolder() : plat::WithTrailingSeparator(folder);
}

void CTessarinDlg::ClearWorkFolderShowingProgress(CProgressModel& progress) {
    ProgressClearing clearing(progress, list.RowCount());
    ClearWorkFolder(workFolder, &clearing);
}

// ---- creation ----

namespace {

// A creation on its progress window, the positions of each step in one table.
class CreationReport : public WindowRowsReport {
public:
    CreationReport(CTessarinDlg& window, CProgressModel* progress)
        : WindowRowsReport(window, window.newArchivePath, false, progress), rows_(std::max(window.list.RowCount(), 1)) {}

    void RowStage(int row, ::RowStage stage) override {
        progress_->SetProcessLabel(stage == ::RowStage::Compressing ? "Compressing..." : "Encrypting..");
        progress_->SetFileLabel(FileNamePart(window_.companionPaths[row]));
    }
    void RowAccepted(int) override {
        progress_->StepFile();
        progress_->StepFile();
        progress_->StepProcess();
    }
    void DestroyingOriginal(const std::string& path) override { progress_->SetFileLabel(path); }
    void Original(const OriginalOutcome& outcome) override {
        WindowRowsReport::Original(outcome);
        progress_->StepFile();
    }
    WorkFolderProgress* Clearing() override { return &clearing_; }

private:
    void Show(ChangeStep step) override {
        CProgressModel& p = *progress_;
        switch (step) {
            case ChangeStep::Prepare:
                p.SetProcessStep(70 / rows_);
                p.SetFileStep(50);
                break;
            case ChangeStep::Lock:
                p.SetProcessPosition(60);
                p.SetFilePosition(0);
                p.SetFilePosition(70);
                p.SetProcessLabel("Creating " + FileNamePart(archivePath_));
                p.SetFileLabel("Adding Files...");
                break;
            case ChangeStep::Seal:
                p.SetProcessPosition(85);
                p.StepFile();
                p.SetFileStep(30);
                p.SetFileLabel("Finding File Finger Print...");
                break;
            case ChangeStep::Place:
                p.SetProcessPosition(90);
                p.StepFile();
                break;
            case ChangeStep::DestroyOriginals:
                p.SetFilePosition(0);
                p.SetFileStep(50 / rows_);
                p.SetProcessLabel("Deleting Files");
                break;
            case ChangeStep::Finish:
                p.SetProcessPosition(90);
                p.SetProcessLabel("Removing temp files");
                p.SetFilePosition(50);
                break;
            default: break;
        }
    }
    bool OwnFailure(const OperationFailure& failure) override {
        UiHost& ui = window_.ui;
        const std::string& path = archivePath_;
        switch (Step()) {
            case ChangeStep::Check:
                if (failure.kind == FailureKind::ArchiveFull) {
                    ui.MessageBox("Couldn't create " + path + ":\nan archive of this kind holds at most " +
                                      std::to_string(window_.MaxUserRows()) + " files.",
                                  ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                    return true;
                }
                if (failure.kind == FailureKind::LibraryUnusable) {
                    ui.MessageBox("Couldn't create " + path + ":\n" + failure.path +
                                      " is missing; a self-decrypting executable is built from it.",
                                  ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                    return true;
                }
                return false;
            case ChangeStep::Prepare: return failure.kind == FailureKind::LibraryUnusable;  // the bindings said why
            case ChangeStep::Create:
                ui.MessageBox(plat::WithSystemReason("Couldn't create " + path, failure.systemError), ERROR_CAPTION,
                              MsgButtons::Ok, MsgIcon::None);
                return true;
            case ChangeStep::Write:
                switch (failure.kind) {
                    case FailureKind::ArchiveNotWritten:
                        ui.MessageBox(ArchiveWriteFailureText(path, window_.archive), ERROR_CAPTION, MsgButtons::Ok,
                                      MsgIcon::None);
                        return true;
                    case FailureKind::SourceUnreadable:
                        ui.MessageBox("Couldn't read " + failure.path, ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                        return true;
                    case FailureKind::UnstorableName:
                        ui.MessageBox("The name of " + failure.path + " is too long for an archive.", ERROR_CAPTION,
                                      MsgButtons::Ok, MsgIcon::Stop);
                        return true;
                    case FailureKind::ArchiveTooLarge:
                        ui.MessageBox("Couldn't add " + failure.path + ":\nan archive must stay below 2147483648 bytes.",
                                      ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                        return true;
                    default: return false;
                }
            case ChangeStep::Seal:
                ui.MessageBox(WithFileReason(INVALID_ARCHIVE_TEXT, failure.path, failure.systemError), "",
                              MsgButtons::Ok, MsgIcon::None);
                return true;
            default: return false;
        }
    }
    std::string RowFailurePrefix(int row) override {
        return "Couldn't create " + archivePath_ + ":\n" + window_.companionPaths[row] + "\ncould not be ";
    }

    const int rows_;
    ProgressClearing clearing_{*progress_, rows_};
};

}  // namespace

namespace {

// The rows of the new archive as the creation asks them.
CreateRequest CreationRequest(const CTessarinDlg& window) {
    CreateRequest request;
    request.archivePath = window.newArchivePath;
    request.programFolder = window.ProgramFolder();
    request.threads = window.ThreadsForRun();
    for (int i = 0; i < window.list.RowCount(); ++i) {
        const RowOptions options = window.list.Options(i);
        request.rows.push_back({window.companionPaths[i], options.folderPart, options.encrypt,
                                CTessarinDlg::AlgorithmFlag(options.algorithm), options.compress,
                                options.deleteOriginal});
    }
    return request;
}

}  // namespace

void CTessarinDlg::StartCreation() {
    if (Mode() != WindowMode::NewArchive || list.RowCount() == 0) return;
    if (RefuseWhenBusy()) return;
    const int rows = list.RowCount();
    if (sourcePaths.size() != static_cast<size_t>(rows) || companionPaths.size() != static_cast<size_t>(rows)) {
        ui.MessageBox("Internal Error", "", MsgButtons::Ok, MsgIcon::None);
        return;
    }
    // Refused before anything is asked or written: rows beyond what the archive holds, a
    // missing part of a self-decrypting executable, a size an archive cannot store.
    {
        CProgressModel none;
        CreationReport report(*this, &none);
        if (!CheckCreateRequest(CreationRequest(*this), report)) return;
    }

    std::string entered;
    if (ui.AskNewPassPhrase(entered) != PASS_PHRASE_ACCEPTED) return;
    if (entered.empty()) {
        // An empty pass phrase protects nothing, and the opening prompt cannot take one.
        ui.MessageBox("Please enter a pass phrase: an archive cannot be protected by an empty one.",
                      ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    JoinWorker();
    // What is at the archive's name now: a change by another program before this archive
    // is in place refuses it.
    newArchiveIdentity_ = plat::IdentityOfPath(newArchivePath);
    progress = std::make_unique<CProgressModel>(&ui);
    engine.passPhrase = entered;
    std::fill(entered.begin(), entered.end(), '\0');
    if (!PrepareNewArchiveKeys(engine)) return;
    if (!EnsureWorkFolder()) return;

    busy.store(1);  // before the thread starts, so that no command slips in between
    progress->Show();
    StartWorker([this] { CreationWorker(); });
}

void CTessarinDlg::CreationWorker() {
    busy.store(1);
    CProgressModel& p = *progress;
    p.Show();
    CreateRequest request = CreationRequest(*this);
    request.whenChosen = newArchiveIdentity_;
    CreationReport report(*this, &p);
    const ChangeOutcome outcome = CreateArchive(request, engine, archive, report);
    const bool inPlace = outcome.result == OperationResult::Done || outcome.result == OperationResult::Partly;
    if (inPlace) {
        openedArchiveIdentity = outcome.identity;
        p.SetProcessPosition(100);
        p.SetFilePosition(100);
    }
    p.MarkFinished();
    p.Close();
    if (inPlace) {
        sourcePaths.clear();
        companionPaths.clear();
        SetArchiveButtons("Extract", true);
        openedArchivePath = newArchivePath;
        mode.store(WindowMode::OpenedArchive);
    } else {
        sourcePaths = companionPaths;
        if (outcome.result == OperationResult::Cancelled)
            ui.MessageBox(CANCELED_TEXT, "", MsgButtons::Ok, MsgIcon::None);
    }
    busy.store(0);
}
