// Creating an archive from the rows of a new archive through the creation operation, in
// the window's words and on its progress window; and what every pipeline shares: the work
// folder, the program folder, the thread count.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "bindings/changemessages.h"
#include "bindings/workfolder.h"
#include "operations/algorithmnames.h"
#include "operations/create.h"
#include "operations/creationreport.h"
#include "operations/open.h"
#include "platform/paths.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "window/tessarindlg.h"


// ---- shared by the pipelines ----

int CTessarinDlg::ThreadsForRun() const { return RunThreads(threadCount.load()); }

uint32_t CTessarinDlg::AlgorithmFlag(const std::string& algorithmText) { return AlgorithmFlagOf(algorithmText); }

bool IsPrivateFolder(const std::string& folder) {
    std::string bare = folder;
    while (bare.size() > 1 && bare.back() == plat::kFolderSeparator) bare.pop_back();
    struct stat st;
    return lstat(bare.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

bool CTessarinDlg::EnsureWorkFolder() {
    if (!WorkFolder().empty()) {
        const std::string folder = plat::WithTrailingSeparator(WorkFolder());
        // Cleared after the last operation: made again under the same name, owner-only.
        mkdir(folder.c_str(), S_IRWXU);
        // Marked again as alive: a folder cleared after the last operation lost its marker.
        if (IsPrivateFolder(folder) && MarkWorkFolderAlive(folder)) {
            engine.SetWorkFolder(folder);
            return true;
        }
    }
    // The name is gone for good or belongs to someone else: a fresh private folder.
    return MakeWorkFolder() == WORK_FOLDER_OK;
}

std::string CTessarinDlg::ProgramFolder() const { return ProgramFolderOf(engine); }

void CTessarinDlg::ClearWorkFolderShowingProgress(CProgressModel& progress) {
    ProgressClearing clearing(progress, list.RowCount());
    ClearWorkFolder(WorkFolder(), &clearing);
}

// ---- creation ----

CreateRequest CTessarinDlg::CreationRequest() const {
    CreateRequest request;
    request.archivePath = newArchivePath;
    request.programFolder = ProgramFolder();
    request.threads = ThreadsForRun();
    for (int i = 0; i < list.RowCount(); ++i) {
        const RowOptions options = list.Options(i);
        request.rows.push_back({companionPaths[i], options.folderPart, options.encrypt, AlgorithmFlag(options.algorithm),
                                options.compress, options.deleteOriginal});
    }
    return request;
}

void CTessarinDlg::StartCreation() {
    if (Mode() != WindowMode::NewArchive || list.RowCount() == 0) return;
    if (RefuseWhenBusy()) return;
    const int rows = list.RowCount();
    if (sourcePaths.size() != static_cast<size_t>(rows) || companionPaths.size() != static_cast<size_t>(rows)) {
        SayInternalError(ui);
        return;
    }
    // Refused before anything is asked or written: rows beyond what the archive holds, a
    // missing part of a self-decrypting executable, a size an archive cannot store.
    {
        CProgressModel none;
        CreationReport report(ui, newArchivePath, companionPaths, MaxUserRows(), archive, none);
        if (!CheckCreateRequest(CreationRequest(), report)) return;
    }

    std::string entered;
    if (ui.AskNewPassPhrase(entered) != PASS_PHRASE_ACCEPTED) return;
    if (entered.empty()) {
        SayEmptyPassPhraseRefused(ui);
        return;
    }
    JoinWorker();
    // What is at the archive's name now: a change by another program before this archive
    // is in place refuses it.
    newArchiveIdentity_ = plat::IdentityOfPath(newArchivePath);
    progress = std::make_unique<CProgressModel>(&ui);
    engine.SetPassPhrase(entered);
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
    CreateRequest request = CreationRequest();
    request.whenChosen = newArchiveIdentity_;
    CreationReport report(ui, newArchivePath, companionPaths, MaxUserRows(), archive, p);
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
        // The archive holds the rows in their order.
        const int first = FirstUserEntry(openedArchivePath);
        for (int row = 0, rows = list.RowCount(); row < rows; ++row) list.SetEntry(row, first + row);
        mode.store(WindowMode::OpenedArchive);
    } else {
        sourcePaths = companionPaths;
        if (outcome.result == OperationResult::Cancelled)
            SayProcessCancelled(ui);
    }
    busy.store(0);
}
