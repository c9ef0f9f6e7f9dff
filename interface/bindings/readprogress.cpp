/*
 * The constructor records the file's device, inode and size, and starts the thread only when the
 * file is known and non-empty and a callback is given. Watch polls LargestReadOffset once per
 * interval until StopWith sets stopping_ under the mutex and wakes it. Stop and Finish differ only
 * in the last report: one last look if any look happened, or the whole size.
 */
#include "bindings/readprogress.h"

#include <algorithm>
#include <utility>

#include "platform/fileidentity.h"
#include "platform/readoffsets.h"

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
    // No thread was started, or it was already joined, so repeated or later Stop and Finish calls
    // return at once.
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
        // reported starts at 0, so an offset of 0 is never reported; looks of 300 then 200 report
        // 300 only.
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
        report(plat::LargestReadOffset(device_, inode_));
        looked = true;
        lock.lock();
    }
    const bool wholeFile = wholeFile_;
    lock.unlock();

    if (wholeFile) report(total_);
    else if (looked) report(plat::LargestReadOffset(device_, inode_));
}
