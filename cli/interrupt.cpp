#include "interrupt.h"

#include <csignal>
#include <initializer_list>

namespace {

std::atomic<int> g_interrupted{0};
std::atomic<std::atomic<int>*> g_target{nullptr};
std::atomic<std::atomic<int>*> g_runStop{nullptr};

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
static_assert(std::atomic<std::atomic<int>*>::is_always_lock_free, "the handler needs lock-free atomics");

extern "C" void OnInterrupt(int) {
    g_interrupted.store(1);
    if (std::atomic<int>* target = g_target.load()) target->store(1);
    if (std::atomic<int>* runStop = g_runStop.load()) runStop->store(1);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: file operations of the core are not broken off by the signal; the
    // terminal prompts wait with poll(), which returns on it anyway.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    // Ctrl-C, and the ends a script or a closing terminal asks for, cancel the same way.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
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
