#include "parallel_gzip.h"

#ifndef _WIN32
#include <sched.h>
#endif

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "cancel_flag.h"
#include "file_io.h"
#include "gzip_stream.h"
#include "staged_output.h"

namespace compression {
namespace {

constexpr size_t kDictionarySize = 32 * 1024;
constexpr int kRawWindowBits = -15;
constexpr int kCompressionLevel = 6;
constexpr int kMemLevel = 8;
// What deflate writes for level 6 on this system: no name, no time, OS Unix.
constexpr unsigned char kGzipHeader[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, kGzipOsByte};

struct Task {
    const unsigned char* input = nullptr;
    size_t length = 0;
    const unsigned char* dictionary = nullptr;
    size_t dictionaryLength = 0;
    bool last = false;
    std::vector<unsigned char> output;
    uLong crc = 0;
    Result result = kOk;
};

// Deflates one block as raw deflate ending on a byte boundary (sync flush), or ending the
// stream when it is the last block.
void RunTask(Task& task) {
    task.crc = crc32(crc32(0L, Z_NULL, 0), task.input, static_cast<uInt>(task.length));
    const int level = Incompressible(task.input, task.length) ? kStoredLevel : kCompressionLevel;
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, kRawWindowBits, kMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        task.result = kOutOfMemory;
        return;
    }
    if (task.dictionaryLength &&
        deflateSetDictionary(&zs, task.dictionary, static_cast<uInt>(task.dictionaryLength)) != Z_OK) {
        deflateEnd(&zs);
        task.result = kInternalError;
        return;
    }
    // Room for the worst case plus the flush marker, so one call does it all.
    task.output.resize(deflateBound(&zs, static_cast<uLong>(task.length)) + 16);
    zs.next_in = const_cast<unsigned char*>(task.input);
    zs.avail_in = static_cast<uInt>(task.length);
    zs.next_out = task.output.data();
    zs.avail_out = static_cast<uInt>(task.output.size());
    const int ret = deflate(&zs, task.last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool complete = task.last ? ret == Z_STREAM_END : ret == Z_OK && zs.avail_in == 0;
    task.output.resize(task.output.size() - zs.avail_out);
    deflateEnd(&zs);
    if (!complete) task.result = kInternalError;
}

// Fills up to size bytes, stopping early only at the end of the file.
ssize_t ReadFull(int fd, unsigned char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ReadSome(fd, buffer + done, size - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Once the caller's cancel flag is raised, the blocks not yet started are left undone
// (kStopped), so a cancel waits for at most one block per thread.
void RunAll(std::vector<Task>& tasks, unsigned threads) {
    std::atomic<size_t> next{0};
    const int* const cancelFlag = ThreadCancelFlag();
    auto worker = [&tasks, &next, cancelFlag] {
        for (size_t i; (i = next.fetch_add(1)) < tasks.size();) {
            if (IsRaised(cancelFlag))
                tasks[i].result = kStopped;
            else
                RunTask(tasks[i]);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads && t < tasks.size(); ++t) {
        try {
            pool.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // fewer threads; the calling thread does the rest
        }
    }
    worker();
    for (std::thread& thread : pool) thread.join();
}

bool WriteLittleEndian32(StagedOutput& out, uLong value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    return out.Write(bytes, sizeof bytes);
}

}  // namespace

unsigned CompressionThreadCount() {
#ifdef _WIN32
    const unsigned online = std::thread::hardware_concurrency();
#else
    // The processors this process may run on, else those online.
    cpu_set_t allowed;
    const unsigned online = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                                ? static_cast<unsigned>(CPU_COUNT(&allowed))
                                : std::thread::hardware_concurrency();
#endif
    if (online < 1) return 1;
    return online > kMaxCompressionThreads ? kMaxCompressionThreads : online;
}

Result GzipCompressParallel(int inFd, StagedOutput& out, unsigned threads) {
    constexpr size_t kRoundSize = kParallelBlockSize * kBlocksPerRound;
    // The round's input, after the 32 KiB that preceded it.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kDictionarySize + kRoundSize]);
    if (!buffer) return kOutOfMemory;
    unsigned char* const round = buffer.get() + kDictionarySize;
    if (!out.Write(kGzipHeader, sizeof kGzipHeader)) return kIoFailure;

    uLong crc = crc32(0L, Z_NULL, 0);
    unsigned long long total = 0;
    size_t carried = 0;  // dictionary bytes before the round
    bool finished = false;
    while (!finished) {
        if (CancelRequested()) return kStopped;
        const ssize_t got = ReadFull(inFd, round, kRoundSize);
        if (got < 0) return kIoFailure;
        const size_t length = static_cast<size_t>(got);
        finished = length < kRoundSize;

        std::vector<Task> tasks((length + kParallelBlockSize - 1) / kParallelBlockSize);
        if (tasks.empty()) tasks.resize(1);  // the stream's empty final block
        for (size_t i = 0; i < tasks.size(); ++i) {
            Task& task = tasks[i];
            const size_t start = i * kParallelBlockSize;
            task.input = round + start;
            task.length = start < length ? std::min(kParallelBlockSize, length - start) : 0;
            task.dictionaryLength = i == 0 ? carried : kDictionarySize;
            task.dictionary = task.input - task.dictionaryLength;
            task.last = finished && i + 1 == tasks.size();
        }
        RunAll(tasks, threads);
        for (Task& task : tasks) {
            if (task.result != kOk) return task.result;
            if (!out.Write(task.output.data(), task.output.size())) return kIoFailure;
            crc = crc32_combine(crc, task.crc, static_cast<z_off_t>(task.length));
            total += task.length;
        }
        if (!finished) {
            // The round's last 32 KiB prime the next round's first block.
            std::copy(round + kRoundSize - kDictionarySize, round + kRoundSize, buffer.get());
            carried = kDictionarySize;
        }
    }
    // The trailer: CRC-32 and the length modulo 2^32, as gzip has it.
    if (!WriteLittleEndian32(out, crc) || !WriteLittleEndian32(out, static_cast<uLong>(total & 0xffffffffu)))
        return kIoFailure;
    return kOk;
}

}  // namespace compression
