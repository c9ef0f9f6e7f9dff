// Calls handed from workers to the UI thread (FLTK's awake queue; no window needed).
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "views/uithread.h"

namespace {

// Pumps the UI thread's events until `done`.
void PumpUntil(const std::atomic<bool>& done) {
    while (!done.load()) Fl::wait(0.05);
}

// Each of the 200 calls must run on the UI thread in order and be finished before RunOnUiThread
// returns; a -1 in order marks a call that returned early.
TEST(UiThread, WorkersCallsRunOnTheUiThreadAndTheWorkerWaits) {
    InitUiThread();
    const std::thread::id ui = std::this_thread::get_id();
    EXPECT_TRUE(OnUiThread());

    std::atomic<bool> done{false};
    std::vector<std::thread::id> ranOn;
    std::vector<int> order;
    // It starts as true, so a false result can only come from the worker's own check.
    bool workerSawUiThread = true;
    std::thread worker([&] {
        workerSawUiThread = OnUiThread();
        for (int i = 0; i < 200; ++i) {
            RunOnUiThread([&, i] {
                ranOn.push_back(std::this_thread::get_id());
                order.push_back(i);
            });
            // The call has finished by the time RunOnUiThread returns.
            if (static_cast<int>(order.size()) != i + 1) order.push_back(-1);
        }
        done = true;
        // Fl::awake wakes the Fl::wait in PumpUntil, so done is rechecked without waiting out the
        // timeout.
        Fl::awake();
    });
    PumpUntil(done);
    worker.join();
    EXPECT_FALSE(workerSawUiThread);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    for (const auto& id : ranOn) EXPECT_EQ(id, ui);
}

TEST(UiThread, AnExceptionComesBackToTheWorker) {
    InitUiThread();
    std::atomic<bool> done{false};
    std::string caught;
    std::thread worker([&] {
        try {
            // The exception thrown on the UI thread is rethrown here in the worker that made the
            // call.
            RunOnUiThread([] { throw std::runtime_error("refused"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
        Fl::awake();
    });
    PumpUntil(done);
    worker.join();
    EXPECT_EQ(caught, "refused");
}

TEST(UiThread, OnTheUiThreadCallsRunAtOnceAndPostedOnesAtThePump) {
    InitUiThread();
    int value = 0;
    // On the UI thread, RunOnUiThread runs the function before it returns, whereas PostToUiThread
    // only queues it until events are next pumped.
    RunOnUiThread([&] { value = 1; });
    EXPECT_EQ(value, 1);
    std::atomic<bool> posted{false};
    PostToUiThread([&] { posted = true; });
    EXPECT_FALSE(posted.load());
    PumpUntil(posted);
    EXPECT_TRUE(posted.load());
}

}  // namespace
