#include "bindings/readprogress.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/fileidentity.h"

namespace {

struct DescriptorState {
    int64_t offset = -1;
    bool readable = false;
};

// The "pos:" and "flags:" lines of /proc/self/fdinfo/<fd>; offset -1 when unreadable.
DescriptorState ReadDescriptorState(const char* fd) {
    DescriptorState state;
    const std::string path = std::string("/proc/self/fdinfo/") + fd;
    const int info = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (info < 0) return state;
    char text[1024];
    size_t length = 0;
    while (length < sizeof text - 1) {
        const ssize_t n = read(info, text + length, sizeof text - 1 - length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        length += static_cast<size_t>(n);
    }
    close(info);
    text[length] = '\0';

    bool sawFlags = false;
    for (const char* line = text; *line;) {
        if (std::strncmp(line, "pos:", 4) == 0) {
            char* end = nullptr;
            const long long value = std::strtoll(line + 4, &end, 10);
            if (end != line + 4 && value >= 0) state.offset = value;
        } else if (std::strncmp(line, "flags:", 6) == 0) {
            char* end = nullptr;
            const unsigned long flags = std::strtoul(line + 6, &end, 8);
            sawFlags = end != line + 6;
            state.readable = sawFlags && (flags & O_ACCMODE) != O_WRONLY;
        }
        const char* next = std::strchr(line, '\n');
        if (!next) break;
        line = next + 1;
    }
    if (!sawFlags) state.offset = -1;
    return state;
}

bool IsFile(const plat::FileIdentity& identity, uint64_t device, uint64_t inode) {
    return identity.Known() && identity.device == device && identity.inode == inode;
}

// The largest offset among this process's descriptors open for reading on the file, or -1
// when none is open. Descriptors are looked at through /proc by path, never used (they
// belong to other threads). A descriptor number closed and reused for another file while
// it is looked at fails the second identity check and is passed over.
int64_t LargestReadOffset(uint64_t device, uint64_t inode) {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    const int own = dirfd(folder);
    int64_t largest = -1;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number < 0 || number == own) continue;
        const std::string opened = std::string("/proc/self/fd/") + entry->d_name;
        if (!IsFile(plat::IdentityOfPath(opened), device, inode)) continue;
        const DescriptorState state = ReadDescriptorState(entry->d_name);
        if (state.offset < 0 || !state.readable) continue;
        if (!IsFile(plat::IdentityOfPath(opened), device, inode)) continue;
        largest = std::max(largest, state.offset);
    }
    closedir(folder);
    return largest;
}

}  // namespace

constexpr std::chrono::milliseconds CReadProgress::DEFAULT_INTERVAL;

CReadProgress::CReadProgress(const std::string& path, Callback callback,
                             std::chrono::milliseconds interval)
    : callback_(std::move(callback)), interval_(interval) {
    const plat::FileIdentity identity = plat::IdentityOfPath(path);
    if (!identity.Known() || identity.size <= 0 || !callback_) return;
    device_ = identity.device;
    inode_ = identity.inode;
    total_ = identity.size;
    thread_ = std::thread(&CReadProgress::Watch, this);
}

CReadProgress::~CReadProgress() { Stop(); }

void CReadProgress::Stop() { StopWith(false); }

void CReadProgress::Finish() { StopWith(true); }

void CReadProgress::StopWith(bool wholeFile) {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        wholeFile_ = wholeFile;
    }
    wake_.notify_one();
    thread_.join();
}

void CReadProgress::Watch() {
    int64_t reported = 0;
    const auto report = [&](int64_t offset) {
        offset = std::min(offset, total_);
        if (offset <= reported) return;
        reported = offset;
        callback_(offset, total_);
    };

    bool looked = false;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const auto due = std::chrono::steady_clock::now() + interval_;
        if (wake_.wait_until(lock, due, [this] { return stopping_; })) break;
        lock.unlock();
        report(LargestReadOffset(device_, inode_));
        looked = true;
        lock.lock();
    }
    const bool wholeFile = wholeFile_;
    lock.unlock();

    if (wholeFile) report(total_);
    else if (looked) report(LargestReadOffset(device_, inode_));
}
