#pragma once
// How far a library call has read its input, measured from outside the call: the library
// exports take no progress callback, so a watcher looks at the read offsets of this
// process's own descriptors on the file while the call runs.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Watches one file for as long as it lives. Put one around a call that reads the file:
//
//     CReadProgress watch(source, [&](int64_t read, int64_t total) { ... });
//     const int rc = compress(source, ...);
//     if (rc == 0) watch.Finish();
//
// Every interval a thread of the watcher's own finds the descriptors of this process open
// for reading on the file (same device and inode as what the path named at construction,
// so a path through a symbolic link watches its target), takes the largest offset among
// them, and calls the callback when it is more than the last value reported. While no such
// descriptor is open, the last value stands. Values never fall and never pass the file's
// size at construction.
//
// The callback runs on the watcher's thread, never on the constructing one, one call at a
// time. It must not throw, and must not wait for the thread that stops or destroys the
// watcher (that thread waits for the callback to return).
//
// Nothing is looked at before the first interval has passed, so a short call costs little
// more than starting and joining the thread. Watchers are independent of each other:
// several may be alive at once on different threads, on the same file or on others.
// A path that names no regular file (or an empty one) is never reported on.
// Windows tells no other thread's offsets (plat::LargestReadOffset): there only Finish()
// reports.
class CReadProgress {
public:
    using Callback = std::function<void(int64_t bytesRead, int64_t totalBytes)>;

    static constexpr std::chrono::milliseconds DEFAULT_INTERVAL{100};

    CReadProgress(const std::string& path, Callback callback,
                  std::chrono::milliseconds interval = DEFAULT_INTERVAL);
    // Stop().
    ~CReadProgress();
    CReadProgress(const CReadProgress&) = delete;
    CReadProgress& operator=(const CReadProgress&) = delete;

    // Stops watching without waiting out the interval. When the watcher has looked at least
    // once, it looks a last time and reports the offset if it grew. Once this returns, the
    // callback is not called again. Later calls do nothing.
    void Stop();
    // For a call that has read the whole file: stops as Stop() does, with the file's size
    // as the last report (the call closes the file between two looks, so its last offset
    // is seldom seen).
    void Finish();

    int64_t TotalBytes() const { return total_; }

private:
    void Watch();
    void StopWith(bool wholeFile);

    const Callback callback_;
    const std::chrono::milliseconds interval_;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
    int64_t total_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool wholeFile_ = false;
    std::thread thread_;
};
