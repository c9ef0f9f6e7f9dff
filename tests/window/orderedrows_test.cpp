// Rows prepared on a bounded pool and finished in row order on the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "operations/orderedrows.h"

namespace {

// Everything the callbacks saw: how often each row was prepared, the order of finishes, how many
// prepares ran at once and the most at any time, and whether any finish ran off the calling
// thread. caller is set when the struct is built on the test's own thread.
struct Observed {
    std::mutex mutex;
    std::vector<int> finished;
    std::vector<int> prepareCount;
    std::atomic<int> active{0};
    std::atomic<int> mostActive{0};
    std::atomic<int> started{0};
    std::thread::id caller = std::this_thread::get_id();
    bool finishedOffCaller = false;
};

TEST(RunRowsInOrder, EveryRowPreparedOnceAndFinishedInOrderWithinTheBounds) {
    // The same 23 rows are run with 1, 2 and 5 threads.
    for (const int threads : {1, 2, 5}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const int rows = 23;
        Observed seen;
        seen.prepareCount.assign(rows, 0);
        // RunRowsInOrder takes the row count, the thread count, a prepare, a finish and a stop
        // check, and returns how many rows were finished. Prepare receives the row and a slot
        // below the thread count.
        const int done = RunRowsInOrder(
            rows, threads,
            [&](int row, int slot) {
                EXPECT_GE(slot, 0);
                EXPECT_LT(slot, threads);
                const int now = ++seen.active;
                // The loop raises mostActive to now only if now is larger. On failure,
                // compare_exchange_weak reloads most and the loop tests again.
                for (int most = seen.mostActive.load(); now > most && !seen.mostActive.compare_exchange_weak(most, now);) {
                }
                ++seen.started;
                // Later rows finish their work first, so order comes from the runner.
                std::this_thread::sleep_for(std::chrono::microseconds(200 * ((rows - row) % 4)));
                std::lock_guard<std::mutex> lock(seen.mutex);
                ++seen.prepareCount[row];
                --seen.active;
            },
            [&](int row) {
                // Every finish must run on the thread that called RunRowsInOrder.
                if (std::this_thread::get_id() != seen.caller) seen.finishedOffCaller = true;
                // Never more than a few rows ahead of the one being finished.
                EXPECT_LE(seen.started.load(), row + 1 + 2 * threads);
                seen.finished.push_back(row);
                return true;
            },
            [] { return false; });
        // All 23 rows are finished in order 0 to 22 and each is prepared exactly once. No more
        // prepares ever run at once than there are threads.
        EXPECT_EQ(done, rows);
        std::vector<int> expected(rows);
        for (int i = 0; i < rows; ++i) expected[i] = i;
        EXPECT_EQ(seen.finished, expected);
        EXPECT_EQ(seen.prepareCount, std::vector<int>(rows, 1));
        EXPECT_LE(seen.mostActive.load(), threads);
        EXPECT_FALSE(seen.finishedOffCaller);
    }
}

// A finish returning false for row 4 ends the run. The count returned is 4, since only rows 0 to 3
// were finished successfully, although row 4's finish was called.
TEST(RunRowsInOrder, AFinishThatSaysNoEndsTheRun) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<int> finished;
        std::atomic<int> started{0};
        const int done = RunRowsInOrder(
            40, threads, [&](int, int) { ++started; },
            [&](int row) {
                finished.push_back(row);
                return row != 4;
            },
            [] { return false; });
        EXPECT_EQ(done, 4);
        EXPECT_EQ(finished, (std::vector<int>{0, 1, 2, 3, 4}));
        // The same look-ahead bound holds: at most 5 + 2 × threads prepares were started.
        EXPECT_LE(started.load(), 5 + 2 * threads);
    }
}

// The stop check turns true while row 2 is being prepared. At most rows 0 and 1 are finished, the
// finish count matches the count returned, and not all 30 rows are prepared.
TEST(RunRowsInOrder, StoppingWhileARowIsWorkedOnFinishesNothingMore) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::atomic<bool> stop{false};
        std::vector<int> finished;
        std::atomic<int> prepared{0};
        const int done = RunRowsInOrder(
            30, threads,
            [&](int row, int) {
                if (row == 2) stop = true;  // the person cancels while row 2 is compressed
                ++prepared;
            },
            [&](int row) {
                finished.push_back(row);
                return true;
            },
            [&] { return stop.load(); });
        EXPECT_LE(done, 2);
        EXPECT_EQ(static_cast<int>(finished.size()), done);
        EXPECT_LT(prepared.load(), 30);
    }
}

// Zero rows call neither prepare nor finish and return 0. Sixteen threads for two rows still
// finish both rows, in order.
TEST(RunRowsInOrder, NoRowsAndMoreThreadsThanRows) {
    int calls = 0;
    EXPECT_EQ(RunRowsInOrder(0, 4, [&](int, int) { ++calls; }, [&](int) { return ++calls > 0; }, [] { return false; }), 0);
    EXPECT_EQ(calls, 0);
    std::vector<int> finished;
    EXPECT_EQ(RunRowsInOrder(2, 16, [](int, int) {}, [&](int row) { finished.push_back(row); return true; },
                             [] { return false; }),
              2);
    EXPECT_EQ(finished, (std::vector<int>{0, 1}));
    // The default thread count is at least 1.
    EXPECT_GE(DefaultThreadCount(), 1);
}

}  // namespace
