// Cancel latency of the library calls: each step runs on a file of its own on a thread
// of its own; once the process has read (or written) a set amount, the call's cancel flag
// is raised, and the time until the call returns is the latency. The same call run to its
// end gives the time a cancel taken only between files could take.
// Usage: cancel_latency <bin folder> <folder for files> <size in MiB> <runs>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using SetCancelFlagFn = int (*)(const int*);
using DesCryptoFn = int (*)(const char*, const char*, const unsigned char*, int);
using DigestFileFn = int (*)(const char*, unsigned char*);
using CompressFn = int (*)(const char*, const char*, int);

// Reads the process-wide counters in /proc/self/io: rchar counts bytes passed through read-like
// calls and wchar through write-like calls. Because the count is for the whole process, the worker
// thread's progress shows up here. Returns 0 when the file or the key is missing.
long long Moved(bool written) {
    std::ifstream in("/proc/self/io");
    std::string key;
    long long value = 0, read = 0, wrote = 0;
    // Lines look like "rchar: 123". Reading word and number in turn walks the lines in order, and
    // the loop stops at the first pair that does not parse.
    while (in >> key >> value) {
        if (key == "rchar:") read = value;
        if (key == "wchar:") wrote = value;
    }
    return written ? wrote : read;
}

// Binds every symbol at load time and keeps them out of the global scope. A failed load prints
// dlerror's text and ends the whole benchmark with exit code 2.
void* Open(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "cancel_latency: %s\n", dlerror());
        std::exit(2);
    }
    return handle;
}

// dlsym cannot check signatures, so Fn must match the export's real type. A missing export ends
// the process with exit code 2.
template <typename Fn> Fn Find(void* library, const char* name) {
    Fn function = reinterpret_cast<Fn>(dlsym(library, name));
    if (!function) {
        std::fprintf(stderr, "cancel_latency: no export %s\n", name);
        std::exit(2);
    }
    return function;
}

// Writes size bytes in 1 MiB blocks; 2.5 MiB becomes 1 + 1 + 0.5 MiB. Random data comes from a
// fixed seed, so every run writes the same file. Each block's first bytes are replaced with its
// index n, so no two blocks are identical.
void WriteFile(const std::string& path, long long size, bool zeros) {
    std::vector<unsigned char> block(1 << 20);
    std::mt19937 random(7);
    if (!zeros)
        for (auto& byte : block) byte = static_cast<unsigned char>(random());
    FILE* file = std::fopen(path.c_str(), "wb");
    for (long long done = 0, n = 0; done < size; done += static_cast<long long>(block.size()), ++n) {
        if (!zeros) std::memcpy(block.data(), &n, sizeof n);
        std::fwrite(block.data(), 1, std::min<long long>(static_cast<long long>(block.size()), size - done), file);
    }
    std::fclose(file);
}

// One measured call. watchWrites picks wchar over rchar, which suits uncompress, whose output far
// exceeds its input. setFlag must be the SetCancelFlag of the library that runs call. cleanUp
// deletes outputs between runs.
struct Step {
    const char* name;
    bool watchWrites;
    SetCancelFlagFn setFlag;
    std::function<int()> call;
    std::function<void()> cleanUp;
};

// Takes the vector by copy and sorts it; an even count averages the two middle values, so
// {4,1,3,2} gives 2.5. runs is at least 1, so the vector is never empty here.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One run: whole (no cancel) or cancelled after `after` bytes; the elapsed milliseconds from
// the raise (or from the start) to the return.
double Run(const Step& step, long long after, bool cancel, int* result) {
    // The library receives flag's address as a const int*, and raising the cancel is a store of 1
    // into it.
    std::atomic<int> flag{0};
    std::atomic<bool> finished{false};
    Clock::time_point start = Clock::now(), raised{}, returned{};
    // base is read before the worker starts, so only bytes moved by this run count toward after.
    const long long base = Moved(step.watchWrites);
    std::thread worker([&] {
        // Registered on the worker thread before the call. It is cleared before finished is set,
        // so this local's address is no longer registered once Run returns.
        step.setFlag(reinterpret_cast<const int*>(&flag));
        *result = step.call();
        // Stamped before unregistering, so clearing the flag is not counted in the latency.
        returned = Clock::now();
        step.setFlag(nullptr);
        finished = true;
    });
    // Polls every 200 µs until after bytes have moved or the call has ended. The raise time is
    // taken after the loop, so polling delay does not count. If the call ended first, the flag is
    // still raised, and main then reports the result 0.
    if (cancel) {
        while (!finished && Moved(step.watchWrites) - base < after) std::this_thread::sleep_for(std::chrono::microseconds(200));
        raised = Clock::now();
        flag.store(1);
    }
    // The join makes returned safe to read. cleanUp runs after it, so files are never removed
    // under a running call.
    worker.join();
    step.cleanUp();
    // A whole run measures from start, which was taken before the counter read and the thread
    // launch.
    return Ms(returned - (cancel ? raised : start));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: cancel_latency <bin folder> <work folder> <MiB> <runs>\n");
        return 2;
    }
    const std::string bin = std::string(argv[1]) + "/", work = std::string(argv[2]) + "/";
    // MiB to bytes; text atoll cannot parse gives 0.
    const long long size = std::atoll(argv[3]) * 1024 * 1024;
    const int runs = std::max(1, std::atoi(argv[4]));
    void* engine = Open(bin + "vaskorn10.dll");
    void* component = Open(bin + "Compression.dll");
    const auto engineFlag = Find<SetCancelFlagFn>(engine, "SetCancelFlag");
    const auto componentFlag = Find<SetCancelFlagFn>(component, "SetCancelFlag");
    const auto desCrypto = Find<DesCryptoFn>(engine, "DesCrypto");
    const auto digestFile = Find<DigestFileFn>(engine, "digestFile");
    const auto compress = Find<CompressFn>(component, "DllCallCompress");
    const auto uncompress = Find<CompressFn>(component, "DllCallUnCompress");

    const std::string plain = work + "plain.bin", zeros = work + "zeros.bin", out = work + "out/";
    WriteFile(plain, size, false);
    WriteFile(zeros, size, true);
    mkdir(out.c_str(), 0700);
    // The uncompress step reads work + "zeros.bin.gz", so it depends on this call having written
    // that file into work.
    compress(zeros.c_str(), work.c_str(), 0);  // zeros.bin.gz: uncompressing it is nearly all writing
    unsigned char key[32];
    for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(0x11 + 7 * i);
    unsigned char digest[16];
    // Deletes every name any step writes into out. Removing a file that is not there only returns
    // an error, so one lambda serves all the steps.
    const auto removeOut = [&] {
        std::remove((out + "c.bin").c_str());
        std::remove((out + "plain.bin.gz").c_str());
        std::remove((out + "zeros.bin").c_str());
    };
    const std::vector<Step> steps = {
        {"compress", false, componentFlag, [&] { return compress(plain.c_str(), out.c_str(), 0); }, removeOut},
        {"encrypt-3des", false, engineFlag, [&] { return desCrypto(plain.c_str(), (out + "c.bin").c_str(), key, 5); }, removeOut},
        {"decrypt-3des", false, engineFlag, [&] { return desCrypto(plain.c_str(), (out + "c.bin").c_str(), key, 6); }, removeOut},
        {"uncompress", true, componentFlag, [&] { return uncompress((work + "zeros.bin.gz").c_str(), out.c_str(), 0); }, removeOut},
        {"digest", false, engineFlag, [&] { return digestFile(plain.c_str(), digest); }, [] {}},
    };
    // The cancel point is an eighth of the file, capped at 16 MiB: 64 MiB gives 8 MiB, and 1024
    // MiB gives 16 MiB.
    const long long after = std::min(16LL << 20, size / 8);
    std::printf("%-13s %12s %14s %14s\n", "step", "whole (ms)", "cancel (ms)", "worst (ms)");
    for (const Step& step : steps) {
        std::vector<double> whole, latency;
        int result = 0;
        // Each iteration does one whole run and then one cancelled run. A nonzero whole result is
        // a failure, while a cancelled run returning 0 means the cancel went unseen.
        for (int i = 0; i < runs; ++i) {
            whole.push_back(Run(step, after, false, &result));
            if (result != 0) std::fprintf(stderr, "cancel_latency: %s failed (%d)\n", step.name, result);
            latency.push_back(Run(step, after, true, &result));
            if (result == 0) std::fprintf(stderr, "cancel_latency: %s ran to its end despite the cancel\n", step.name);
        }
        // Whole time is printed as the median in whole milliseconds; cancel latency as the median
        // and the worst, to 0.1 ms.
        std::printf("%-13s %12.0f %14.1f %14.1f\n", step.name, Median(whole), Median(latency),
                    *std::max_element(latency.begin(), latency.end()));
    }
    return 0;
}
