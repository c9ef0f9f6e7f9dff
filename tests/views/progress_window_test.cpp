// The progress window over a model a worker thread changes, in a real window.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "port/uihost.h"
#include "views/fltkhost.h"
#include "views/theme.h"
#include "views/uithread.h"
// X11's macros after every other name.
#include <FL/x.H>

namespace {

void PumpUntil(const std::atomic<bool>& done) {
    while (!done.load()) Fl::wait(0.02);
    for (int i = 0; i < 5; ++i) Fl::wait(0.01);  // what the worker posted last
}

TEST(ProgressWindow, ShowsTheWorkersLastChangeAndCancelOnlyRaisesTheFlag) {
    InitUiThread();
    ApplySuiteLook();
    Fl_Double_Window owner(40, 60, 800, 600, "owner");
    owner.end();
    owner.show();
    FltkHost<UiHost> host;
    host.SetOwnerWindow(&owner);

    auto progress = std::make_unique<CProgressModel>(&host);
    progress->Show();
    CProgressDlg* window = host.ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->shown());
    EXPECT_EQ(progress->cancelFlag.load(), 0);
    EXPECT_EQ(window->x(), 40 + 800 / 4);
    EXPECT_EQ(window->y(), 60 + 600 / 4);
    EXPECT_EQ(window->ProcessLabel(), "Process");
    EXPECT_EQ(window->FileLabel(), "File");

    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            progress->SetProcessLabel("step " + std::to_string(i));
            progress->SetFileLabel("file@" + std::to_string(i));
            progress->StepFile();
        }
        done = true;
        Fl::awake();
    });
    PumpUntil(done);
    worker.join();
    EXPECT_EQ(window->ProcessLabel(), "step 1999");
    EXPECT_EQ(window->FileLabel(), "file@1999");

    // Cancel (the window's button, Enter, Escape or a close request) raises the flag and
    // leaves the window up for the worker to end.
    window->do_callback();
    EXPECT_EQ(progress->cancelFlag.load(), 1);
    EXPECT_TRUE(window->shown());

    progress->Close();
    EXPECT_FALSE(window->shown());
    // The model goes; changes still queued for the window must not reach it.
    progress.reset();
    for (int i = 0; i < 5; ++i) Fl::wait(0.01);

    // The next operation gets a window of its own.
    CProgressModel next(&host);
    next.Show();
    EXPECT_NE(host.ProgressWindow(), nullptr);
    EXPECT_TRUE(host.ProgressWindow()->shown());
    EXPECT_EQ(host.ProgressWindow()->ProcessLabel(), "Process");
    next.Close();
}

extern "C" char** environ;

// Starts a program (no shell); its process id, or -1.
pid_t Start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0 ? pid : -1;
}

// Runs a program to its end while the window keeps handling events; its exit status.
int RunPumping(const std::vector<std::string>& argv) {
    const pid_t pid = Start(argv);
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) Fl::wait(0.02);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pumps events until the condition holds; false when it still does not after a minute.
template <typename Condition> bool PumpUntilTrue(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Fl::wait(0.02);
    }
    return true;
}

std::string ScreenshotPath(const std::string& name) {
    // The test program lives in <build>/tests.
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
    folder = folder.substr(0, folder.rfind('/'));
    folder = folder.substr(0, folder.rfind('/')) + "/screenshots";
    mkdir(folder.c_str(), 0755);
    return folder + "/" + name + ".png";
}

// A worker inside one long call: it changes nothing until it is let go.
class BlockedWorker {
public:
    explicit BlockedWorker(CProgressModel& progress)
        : thread_([this, &progress] {
              progress.SetProcessLabel("Encrypting..");
              progress.SetFileLabel("/home/user/Videos/holiday.mkv");
              progress.SetFilePosition(30);
              std::unique_lock<std::mutex> lock(mutex_);
              entered_ = true;
              wake_.wait(lock, [this] { return released_; });
              lock.unlock();
              progress.SetProcessLabel("Decrypting...");  // what a worker might show next
              progress.StepFile();
              done_ = true;
              Fl::awake();
          }) {}
    ~BlockedWorker() {
        Release();
        thread_.join();
    }
    bool Entered() {
        std::lock_guard<std::mutex> lock(mutex_);
        return entered_;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        wake_.notify_one();
    }
    bool Done() const { return done_.load(); }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool entered_ = false;
    bool released_ = false;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Escape pressed (a real key event to the focused window) while the worker is deep in one
// call: the window says "Cancelling..." and disables Cancel at once, without waiting for the
// worker, and keeps saying so when the worker changes the labels on its way out.
TEST(ProgressWindow, SaysCancellingAtOnceWhileTheWorkerIsInsideALongCall) {
    InitUiThread();
    ApplySuiteLook();
    Fl_Double_Window owner(100, 80, 800, 560, "owner");
    owner.end();
    owner.show();
    FltkHost<UiHost> host;
    host.SetOwnerWindow(&owner);

    CProgressModel progress(&host);
    progress.Show();
    CProgressDlg* window = host.ProgressWindow();
    ASSERT_NE(window, nullptr);
    BlockedWorker worker(progress);
    ASSERT_TRUE(PumpUntilTrue([&] { return worker.Entered() && window->FileLabel() == "/home/user/Videos/holiday.mkv"; }));
    EXPECT_TRUE(window->CancelEnabled());

    const std::string id = std::to_string(static_cast<unsigned long>(fl_xid(window)));
    // The key goes to the focused window: only once the window manager says it is this one.
    ASSERT_TRUE(PumpUntilTrue([&] {
        RunPumping({"xdotool", "windowactivate", "--sync", id});
        return RunPumping({"sh", "-c", "test \"$(xdotool getactivewindow)\" = " + id}) == 0;
    }));
    ASSERT_EQ(RunPumping({"xdotool", "key", "--clearmodifiers", "Escape"}), 0);
    ASSERT_TRUE(PumpUntilTrue([&] { return window->ProcessLabel() == CANCELLING_TEXT; }));
    EXPECT_FALSE(window->CancelEnabled());
    EXPECT_EQ(progress.cancelFlag.load(), 1);
    EXPECT_TRUE(progress.CancelRequested());
    EXPECT_FALSE(worker.Done()) << "the window waited for the worker";
    EXPECT_EQ(window->FileLabel(), "/home/user/Videos/holiday.mkv");
    for (int i = 0; i < 10; ++i) Fl::wait(0.02);  // drawn
    EXPECT_EQ(RunPumping({"import", "-window", "root", ScreenshotPath("progress_cancelling")}), 0);

    // Enter, Escape and the button do nothing more; the worker's next label does not
    // replace the sign.
    window->do_callback();
    worker.Release();
    ASSERT_TRUE(PumpUntilTrue([&] { return worker.Done(); }));
    for (int i = 0; i < 5; ++i) Fl::wait(0.02);
    EXPECT_EQ(window->ProcessLabel(), CANCELLING_TEXT);
    EXPECT_FALSE(window->CancelEnabled());
    progress.MarkFinished();
    progress.Close();
}

// The program's Exit cancels through the model, on the UI thread or another: the window
// shows it at once there too, while the worker still changes nothing.
TEST(ProgressWindow, ExitWhileTheWorkerIsInsideALongCallSaysCancelling) {
    InitUiThread();
    ApplySuiteLook();
    FltkHost<UiHost> host;
    for (const bool fromUiThread : {true, false}) {
        SCOPED_TRACE(fromUiThread ? "UI thread" : "another thread");
        CProgressModel progress(&host);
        progress.Show();
        CProgressDlg* window = host.ProgressWindow();
        ASSERT_NE(window, nullptr);
        BlockedWorker worker(progress);
        ASSERT_TRUE(PumpUntilTrue([&] { return worker.Entered() && window->ProcessLabel() == "Encrypting.."; }));
        if (fromUiThread) {
            progress.RequestCancel();
            EXPECT_EQ(window->ProcessLabel(), CANCELLING_TEXT);  // no event pump needed
        } else {
            std::thread([&] { progress.RequestCancel(); }).join();
            ASSERT_TRUE(PumpUntilTrue([&] { return window->ProcessLabel() == CANCELLING_TEXT; }));
        }
        EXPECT_FALSE(window->CancelEnabled());
        EXPECT_FALSE(worker.Done());
        if (fromUiThread) {
            for (int i = 0; i < 10; ++i) Fl::wait(0.02);
            EXPECT_EQ(RunPumping({"import", "-window", std::to_string(static_cast<unsigned long>(fl_xid(window))),
                                  ScreenshotPath("progress_cancelling_exit")}),
                      0);
        }
        worker.Release();
        ASSERT_TRUE(PumpUntilTrue([&] { return worker.Done(); }));
        progress.MarkFinished();
        progress.Close();
    }
    // A new run's window starts with Cancel enabled.
    CProgressModel next(&host);
    next.Show();
    EXPECT_TRUE(host.ProgressWindow()->CancelEnabled());
    EXPECT_EQ(host.ProgressWindow()->ProcessLabel(), "Process");
    next.Close();
}

TEST(ProgressWindow, ChangesFromTheUiThreadShowAtOnce) {
    InitUiThread();
    FltkHost<UiHost> host;
    CProgressModel progress(&host);
    progress.Show();
    progress.SetProcessLabel("Removing files");
    EXPECT_EQ(host.ProgressWindow()->ProcessLabel(), "Removing files");
    progress.Close();
}

}  // namespace
