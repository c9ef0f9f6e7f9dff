#include "operations/orderedrows.h"

#include "platform/processors.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

int DefaultThreadCount() {
    const int usable = plat::UsableProcessorCount();
    if (usable > 0) return usable;
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

int RunRowsInOrder(int rows, int threads, const std::function<void(int row, int slot)>& prepare,
                   const std::function<bool(int row)>& finish, const std::function<bool()>& stopped) {
    threads = std::max(1, std::min(threads, rows));
    if (threads == 1) {
        int finished = 0;
        for (int row = 0; row < rows && !stopped(); ++row) {
            prepare(row, 0);
            if (stopped() || !finish(row)) return finished;
            ++finished;
        }
        return finished;
    }

    // Rows are handed out in order; a row may start only this far ahead of the next to finish,
    // so that the work folder never holds much more than the threads are working on.
    // The calling thread is slot 0: between finishing rows it prepares rows of its own, so a
    // run of small rows moves with few hand-overs between threads.
    const int lookahead = 2 * threads;
    std::mutex mutex;
    std::condition_variable helperWake;  // a row may start, or the run is over
    std::condition_variable callerWake;  // the next row to finish is prepared
    std::vector<char> prepared(static_cast<size_t>(rows), 0);
    int nextToStart = 0;
    int nextToFinish = 0;
    int helpersWaiting = 0;
    bool callerWaiting = false;
    bool halted = false;
    auto mayStart = [&] { return nextToStart < rows && nextToStart < nextToFinish + lookahead; };
    // Called with the lock held; returns with it held.
    auto prepareNext = [&](std::unique_lock<std::mutex>& lock, int slot) {
        const int row = nextToStart++;
        lock.unlock();
        if (!stopped()) prepare(row, slot);
        lock.lock();
        prepared[static_cast<size_t>(row)] = 1;
        if (row == nextToFinish && callerWaiting) callerWake.notify_one();
    };

    auto help = [&](int slot) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            while (!halted && nextToStart < rows && !mayStart()) {
                ++helpersWaiting;
                helperWake.wait(lock);
                --helpersWaiting;
            }
            if (halted || nextToStart >= rows) return;
            prepareNext(lock, slot);
        }
    };
    std::vector<std::thread> pool;
    for (int slot = 1; slot < threads; ++slot) pool.emplace_back(help, slot);

    {
        std::unique_lock<std::mutex> lock(mutex);
        while (nextToFinish < rows && !stopped()) {
            if (prepared[static_cast<size_t>(nextToFinish)]) {
                const int row = nextToFinish;
                lock.unlock();
                const bool goOn = !stopped() && finish(row);
                lock.lock();
                if (!goOn) break;
                ++nextToFinish;
                if (helpersWaiting > 0 && mayStart()) helperWake.notify_one();
            } else if (mayStart()) {
                prepareNext(lock, 0);
            } else {
                // Cancelling is noticed while a long row is still being worked on.
                callerWaiting = true;
                callerWake.wait_for(lock, std::chrono::milliseconds(50));
                callerWaiting = false;
            }
        }
        halted = true;
        helperWake.notify_all();
    }
    for (std::thread& thread : pool) thread.join();
    return nextToFinish;
}
