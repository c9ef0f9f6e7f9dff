/*
 * Runs the second stage on a thread started by the constructor. The thread waits for the input
 * file, turns on input following against finalLength_, runs the call and raises done_. Finish
 * publishes the final length and polls done_ every millisecond, turning a raised run cancel into
 * abort. Stop raises abort and joins.
 */
#include "bindings/followingstage.h"

#include <chrono>

#include "bindings/threadsetting.h"
#include "platform/files.h"

namespace bindings {

CFollowingStage::CFollowingStage(std::string libraryPath, StageCall call, long long finalLength,
                                 std::string inputPath)
    : libraryPath_(std::move(libraryPath)), stage_(std::move(call)), inputPath_(std::move(inputPath)),
      finalLength_(finalLength), thread_([this] { Run(); }) {}

void CFollowingStage::Stop() {
    abort_.store(1);
    if (thread_.joinable()) thread_.join();
}

bool CFollowingStage::Finish(long long finalLength, const std::atomic<int>* runCancel) {
    // The library reads finalLength_ through the pointer given at SetInputFollow, so the length is
    // published with a release store while the stage may still be reading.
    __atomic_store_n(&finalLength_, finalLength, __ATOMIC_RELEASE);
    while (!done_.load()) {
        if (runCancel && runCancel->load() != 0) abort_.store(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
    return followed_;
}

void CFollowingStage::Run() {
    const bool waits = !inputPath_.empty();
    // The first stage makes the file when it starts.
    while (waits && !plat::FileExists(inputPath_) && abort_.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        const ScopedThreadSetting<const long long*> follow(libraryPath_, "SetInputFollow", &finalLength_, nullptr);
        // A stop raised during the wait skips the call, leaving followed_ false.
        if (follow.Set() && !(waits && abort_.load() != 0)) {
            followed_ = true;
            outcome_ = stage_(&abort_);
            call_ = LastCallOnThisThread();
        }
    }
    done_.store(true);
}

}  // namespace bindings
