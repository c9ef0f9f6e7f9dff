// Waits for the person's interrupt through plat::HandleInterrupts: prints "ready", then
// "interrupted" and exits 0 once the handler has run, or exits 1 after 20 seconds without.
// Under wine a SIGINT sent to the process arrives as the console's Ctrl-C.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/interrupt.h"

namespace {
std::atomic<int> g_interrupts{0};
}  // namespace

int main() {
    if (!plat::HandleInterrupts([] { g_interrupts.fetch_add(1); })) {
        std::printf("the handler was refused\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (g_interrupts.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::printf(g_interrupts.load() ? "interrupted\n" : "no interrupt came\n");
    return g_interrupts.load() ? 0 : 1;
}
