// The progress window over a model a worker thread changes, in a real window.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "port/uihost.h"
#include "views/fltkhost.h"
#include "views/theme.h"
#include "views/uithread.h"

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
