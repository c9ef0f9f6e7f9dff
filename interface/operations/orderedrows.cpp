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
    const int lookahead = 2 * threads;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> prepared(static_cast<size_t>(rows), 0);
    int nextToStart = 0;
    int nextToFinish = 0;
    int running = 0;
    bool halted = false;

    auto work = [&](int slot) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return halted || nextToStart >= rows || nextToStart < nextToFinish + lookahead; });
            if (halted || nextToStart >= rows) return;
            const int row = nextToStart++;
            ++running;
            lock.unlock();
            if (!stopped()) prepare(row, slot);
            lock.lock();
            --running;
            prepared[static_cast<size_t>(row)] = 1;
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (int slot = 0; slot < threads; ++slot) pool.emplace_back(work, slot);

    {
        std::unique_lock<std::mutex> lock(mutex);
        while (nextToFinish < rows) {
            // Cancelling is noticed while a long row is still being worked on.
            changed.wait_for(lock, std::chrono::milliseconds(50),
                             [&] { return prepared[static_cast<size_t>(nextToFinish)] != 0; });
            if (stopped()) break;
            if (!prepared[static_cast<size_t>(nextToFinish)]) continue;
            const int row = nextToFinish;
            lock.unlock();
            const bool goOn = !stopped() && finish(row);
            lock.lock();
            if (!goOn) break;
            ++nextToFinish;
            changed.notify_all();
        }
        halted = true;
        changed.notify_all();
    }
    for (std::thread& thread : pool) thread.join();
    return nextToFinish;
}
