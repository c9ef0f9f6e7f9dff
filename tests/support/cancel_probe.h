#pragma once
// Cancelling a running call from outside, at a point chosen by how far the call got rather
// than by a clock, and checking afterwards how far it went: the bytes this process moved
// through read and write system calls, as /proc/self/io counts them for all its threads.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

struct ProcessIo {
    int64_t read = 0;
    int64_t written = 0;
};

// What this process has read and written so far (-1 each when /proc cannot tell).
ProcessIo ProcessIoNow();

// A file of size bytes that deflate cannot shrink much and that is quick to write: one
// megabyte of pseudo-random bytes repeated (further apart than deflate's window), each copy
// with its own first bytes. False when it could not be written.
bool WriteLargeFile(const std::string& path, int64_t size);

// A gzip file (written by the gzip tool) of size zero bytes: uncompressing it is nearly all
// writing. False when it could not be made.
bool WriteGzippedZeros(const std::string& gzPath, int64_t size);

// Raises flag from a thread of its own once this process has read (or written) `after`
// bytes more than when the probe was made. The destructor stops the thread.
class CancelWhenMoved {
public:
    enum class Side { Read, Written };
    CancelWhenMoved(std::atomic<int>& flag, Side side, int64_t after);
    ~CancelWhenMoved();
    CancelWhenMoved(const CancelWhenMoved&) = delete;
    CancelWhenMoved& operator=(const CancelWhenMoved&) = delete;

    // Stops watching; true when the flag was raised by then.
    bool Stop();
    // Bytes moved on the watched side between the probe's start and the raise.
    int64_t MovedAtRaise() const { return movedAtRaise_.load(); }

private:
    std::atomic<int>& flag_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> raised_{false};
    std::atomic<int64_t> movedAtRaise_{-1};
    std::thread thread_;
};
