/*
 * Measures a call's progress by this process's byte counters in /proc/self/io and cancels the call
 * from a watcher thread once enough bytes have moved. Also makes large input files for such calls.
 * CancelWhenMoved takes its baseline when constructed, then polls every millisecond until the
 * threshold is crossed or Stop is called.
 */
#include "cancel_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "run_command.h"

ProcessIo ProcessIoNow() {
    ProcessIo io{-1, -1};
    std::ifstream in("/proc/self/io");
    std::string key;
    long long value = 0;
    // Reads "key: value" pairs; keys other than rchar and wchar are skipped, and a key that never
    // appears leaves its count at -1.
    while (in >> key >> value) {
        if (key == "rchar:") io.read = value;
        if (key == "wchar:") io.written = value;
    }
    return io;
}

bool WriteLargeFile(const std::string& path, int64_t size) {
    constexpr size_t kBlock = 1024 * 1024;
    std::vector<unsigned char> block(kBlock);
    std::mt19937 random(20261216);
    for (auto& byte : block) byte = static_cast<unsigned char>(random());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    for (int64_t done = 0, copy = 0; ok && done < size; ++copy) {
        // Stamps the copy number over the block's first eight bytes so no two megabytes are alike;
        // a size of 2.5 MiB is written as 1, 1 and 0.5 MiB.
        std::memcpy(block.data(), &copy, sizeof copy);
        const size_t take = static_cast<size_t>(std::min<int64_t>(kBlock, size - done));
        ok = std::fwrite(block.data(), 1, take, file) == take;
        done += static_cast<int64_t>(take);
    }
    return std::fclose(file) == 0 && ok;
}

CancelWhenMoved::CancelWhenMoved(std::atomic<int>& flag, Side side, int64_t after) : flag_(flag) {
    auto moved = [side] {
        const ProcessIo io = ProcessIoNow();
        return side == Side::Read ? io.read : io.written;
    };
    const int64_t start = moved();
    thread_ = std::thread([this, moved, start, after] {
        while (!stop_.load()) {
            const int64_t now = moved();
            // With after at 10 MiB and a baseline of 3 MiB, the flag goes up once the counter
            // reaches 13 MiB.
            if (now - start >= after) {
                flag_.store(1);
                movedAtRaise_.store(now - start);
                raised_.store(true);
                return;
            }
            // A condition polled, not a delay: the call's progress decides when.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

CancelWhenMoved::~CancelWhenMoved() { Stop(); }

bool CancelWhenMoved::Stop() {
    stop_.store(true);
    // The joinable check makes a second Stop do nothing, such as the destructor's after an
    // explicit one.
    if (thread_.joinable()) thread_.join();
    return raised_.load();
}

bool WriteGzippedZeros(const std::string& gzPath, int64_t size) {
    const std::string zeros = gzPath + ".zeros";
    const int fd = open(zeros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    // Extends the empty file to size zero bytes without writing them.
    const bool sized = ftruncate(fd, size) == 0;
    close(fd);
    const bool made = sized && RunCommand({"gzip", "-1", "-c", zeros}, gzPath) == 0;
    unlink(zeros.c_str());
    return made;
}
