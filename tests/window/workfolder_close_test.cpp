// The work folder, and closing the window while a worker runs.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "port/progressmodel.h"
#include "window_fixture.h"
#include "bindings/workfolder.h"

namespace {

// Sets TMPDIR for the object's lifetime. The destructor puts back the earlier value, or removes
// the variable if there was none, so later tests see the same environment.
class TmpDirOverride {
public:
    explicit TmpDirOverride(const std::string& value) {
        const char* old = getenv("TMPDIR");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpDirOverride() {
        if (hadOld_) setenv("TMPDIR", old_.c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    // Separate from old_ so that an unset TMPDIR is not confused with one set to an empty string.
    bool hadOld_ = false;
    std::string old_;
};

// Initialise creates the work folder while TMPDIR points into the test folder. The override ends
// before the checks, so only Initialise saw it.
TEST_F(WindowTest, WorkFolderIsPrivateAndGoesWithTheWindow) {
    std::string work;
    {
        TmpDirOverride tmp(folder_);
        ASSERT_TRUE(W().Initialise({}));
        work = W().WorkFolder();
    }
    // rfind(prefix, 0) == 0 is a prefix test: the work folder lies directly inside the temp folder
    // and its name starts with "vas".
    EXPECT_EQ(work.rfind(folder_ + "vas", 0), 0u) << work;
    EXPECT_EQ(work.back(), '/');
    struct stat status;
    ASSERT_EQ(stat(work.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // MakeFile expects a path relative to folder_, so that prefix is cut off. The file in a
    // subfolder shows that destroying the window removes nested content as well.
    MakeFile(work.substr(folder_.size()) + "left.gz");
    MakeFile(work.substr(folder_.size()) + "sub/left.txt");
    window_.reset();
    EXPECT_FALSE(plat::FolderExists(work));
}

TEST_F(WindowTest, NoTempFolderMeansNoWindow) {
    // A TMPDIR naming a missing folder makes Initialise fail before it handles its file list. The
    // failure leaves both messages and a close request, and never opens a file dialog.
    TmpDirOverride tmp(folder_ + "does-not-exist");
    EXPECT_FALSE(W().Initialise({"/x/file.txt"}));
    EXPECT_EQ(ui_.MessageTexts(), (std::vector<std::string>{"Couldn't find the temp folder",
                                                           "Internal Error: Couldn't Create Temp Folder"}));
    EXPECT_TRUE(W().CloseRequested());
    EXPECT_TRUE(ui_.FileDialogs().empty());  // the command line is not taken
    std::string folder;
    // Calling MakeWorkFolder directly reports the same cause as a code.
    EXPECT_EQ(MakeWorkFolder(ui_, folder), WORK_FOLDER_NO_TEMP);
}

TEST_F(WindowTest, TempFolderWhereNothingCanBeMadeGivesTheFolderMessage) {
    TmpDirOverride tmp("/proc");  // exists, and refuses new folders even to root
    // The sentinel shows that a failed MakeWorkFolder leaves its out parameter alone.
    std::string work = "unchanged";
    EXPECT_EQ(MakeWorkFolder(ui_, work), WORK_FOLDER_NOT_CREATED);
    EXPECT_EQ(work, "unchanged");
    EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"Unable to create a temp folder"});
}

// Counts BeginClearing calls and records every path passed to ClearingFile. Its return value,
// fixed at construction, tells ClearWorkFolder whether to report files.
class RecordingProgress : public WorkFolderProgress {
public:
    explicit RecordingProgress(bool show) : show_(show) {}
    bool BeginClearing() override { ++begun; return show_; }
    void ClearingFile(const std::string& path) override { files.push_back(path); }
    int begun = 0;
    std::vector<std::string> files;

private:
    bool show_;
};

TEST_F(WindowTest, ClearWorkFolderReportsEachFileAndLeavesNothing) {
    const std::string work = folder_ + "work/";
    MakeFile("work/a.gz");
    MakeFile("work/b.~en");
    MakeFile("work/sub/c.txt");
    const std::string outside = MakeFile("outside/keep.txt");
    // A link inside the work folder that points at a folder outside it.
    ASSERT_EQ(symlink((folder_ + "outside").c_str(), (work + "linked").c_str()), 0);

    RecordingProgress progress(true);
    EXPECT_TRUE(ClearWorkFolder(work, &progress));
    EXPECT_EQ(progress.begun, 1);
    std::sort(progress.files.begin(), progress.files.end());
    // Only the direct non-folder entries are reported, the link among them; sub/c.txt is not. The
    // list is sorted first because listing order is not fixed.
    EXPECT_EQ(progress.files, (std::vector<std::string>{work + "a.gz", work + "b.~en", work + "linked"}));
    EXPECT_FALSE(plat::FolderExists(work));
    EXPECT_TRUE(plat::FileExists(outside));  // the link went, not what it pointed at

    MakeFile("work2/a");
    // When BeginClearing returns false, nothing is reported, yet the folder still goes. A path
    // without the trailing separator is accepted.
    RecordingProgress hidden(false);
    EXPECT_TRUE(ClearWorkFolder(folder_ + "work2", &hidden));
    EXPECT_TRUE(hidden.files.empty());
    EXPECT_FALSE(plat::FolderExists(folder_ + "work2"));
}

// A worker that runs until its progress window is cancelled.
void StartCancellableWorker(CTessarinDlg& window, std::atomic<int>& finished) {
    // The progress window must exist before the worker starts, because the worker polls its
    // Stopped flag.
    WindowTestAccess::NewProgress(window).Show();
    // The worker sets the busy flag itself and clears it only after the progress window reports a
    // stop.
    window.StartWorker([&window, &finished] {
        window.BusyFlag().store(1);
        while (!window.Progress()->Stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        window.BusyFlag().store(0);
        finished = 1;
    });
}

TEST_F(WindowTest, ClosingStopsTheWorkerFirst) {
    EnterNewArchive();
    AddRows({"a"});
    std::atomic<int> finished{0};
    StartCancellableWorker(W(), finished);
    EXPECT_TRUE(W().IsBusy());  // from the start, before the worker sets its flag

    // Close (the command) is refused; Exit asks the worker to stop.
    W().Execute(ID_ARCHIVE_CLOSE);
    // The refused Close leaves both the mode and the row in place.
    EXPECT_EQ(W().Mode(), WindowMode::NewArchive);
    EXPECT_EQ(W().List().RowCount(), 1);
    // Exit only records the close request. RequestClose keeps returning false until the worker has
    // ended, so the loop waits for it.
    W().Execute(ID_BUTTON_EXIT);
    EXPECT_TRUE(W().CloseRequested());
    while (!W().RequestClose()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(finished.load(), 1);
    EXPECT_FALSE(W().IsBusy());
}

// Nothing cancels the progress window here. finished being 1 after reset() shows that destruction
// stopped the worker and waited for it to end.
TEST_F(WindowTest, DestroyingTheWindowJoinsItsWorker) {
    std::atomic<int> finished{0};
    StartCancellableWorker(W(), finished);
    window_.reset();
    EXPECT_EQ(finished.load(), 1);
}

}  // namespace
