#include "interrupt.h"

#include "platform/interrupt.h"

namespace {

std::atomic<int> g_interrupted{0};
std::atomic<std::atomic<int>*> g_target{nullptr};
std::atomic<std::atomic<int>*> g_runStop{nullptr};

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
static_assert(std::atomic<std::atomic<int>*>::is_always_lock_free, "the handler needs lock-free atomics");

void OnInterrupt() {
    g_interrupted.store(1);
    if (std::atomic<int>* target = g_target.load()) target->store(1);
    if (std::atomic<int>* runStop = g_runStop.load()) runStop->store(1);
}

}  // namespace

void InstallInterruptHandler() {
    // Ctrl-C, and the ends a script or a closing terminal asks for, cancel the same way; the
    // file operations of the core are not broken off, and the terminal prompts wait in
    // short steps that look at the flag.
    plat::HandleFirstInterrupt(OnInterrupt);
}

bool Interrupted() {
    return g_interrupted.load() != 0;
}

void SetInterruptTarget(std::atomic<int>* cancelFlag) {
    g_target.store(cancelFlag);
    if (cancelFlag && Interrupted()) cancelFlag->store(1);
}

void ClearInterruptTarget(std::atomic<int>* cancelFlag) {
    std::atomic<int>* expected = cancelFlag;
    g_target.compare_exchange_strong(expected, nullptr);
}

void SetRunStopFlag(std::atomic<int>* stopFlag) {
    g_runStop.store(stopFlag);
    if (stopFlag && Interrupted()) stopFlag->store(1);
}
