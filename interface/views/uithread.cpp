/*
 * Records which thread is the UI thread and passes calls to it through Fl::awake inside a
 * Handover. RunOnUiThread keeps its Handover on its own stack and blocks until RunHandover marks
 * it done, then rethrows any captured exception. PostToUiThread allocates a Handover that
 * RunHandover deletes after running it.
 */
#include "views/uithread.h"

#include <FL/Fl.H>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> g_started{false};
// Written before g_started is stored, and read only after g_started is seen true.
std::thread::id g_uiThread;

struct Handover {
    std::function<void()> call;
    // When false, RunHandover owns the object and deletes it; when true, the waiting thread owns
    // it.
    bool waited = false;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
};

void RunHandover(void* data) {
    auto* handover = static_cast<Handover*>(data);
    try {
        handover->call();
    } catch (...) {
        // The exception is caught so it does not escape into FLTK's event loop; for a posted call
        // it is dropped along with the handover.
        handover->error = std::current_exception();
    }
    if (!handover->waited) {
        delete handover;
        return;
    }
    // done is set under the lock, so the waiter cannot miss the notify between its check and its
    // wait.
    std::lock_guard<std::mutex> lock(handover->mutex);
    handover->done = true;
    handover->finished.notify_one();
}

// Fl::awake refuses when its queue is full; the UI thread empties it soon.
void Post(Handover* handover) {
    // A nonzero return means the call was not queued, so it retries every 2 ms.
    while (Fl::awake(RunHandover, handover) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

void InitUiThread() {
    // A second call leaves the recorded thread as it was.
    if (g_started.load()) return;
    g_uiThread = std::this_thread::get_id();
    Fl::lock();
    g_started.store(true);
}

bool OnUiThread() {
    return !g_started.load() || std::this_thread::get_id() == g_uiThread;
}

void RunOnUiThread(const std::function<void()>& call) {
    if (OnUiThread()) {
        call();
        return;
    }
    Handover handover;
    handover.call = call;
    handover.waited = true;
    Post(&handover);
    std::unique_lock<std::mutex> lock(handover.mutex);
    handover.finished.wait(lock, [&] { return handover.done; });
    if (handover.error) std::rethrow_exception(handover.error);
}

void PostToUiThread(std::function<void()> call) {
    auto* handover = new Handover;
    handover->call = std::move(call);
    Post(handover);
}

void KeepWindowsAlive(int milliseconds) {
    // Fl::wait takes seconds: 250 ms becomes 0.25.
    if (OnUiThread())
        Fl::wait(milliseconds / 1000.0);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
