/*
 * Routes SIGINT, SIGTERM and SIGHUP to one handler held in an atomic, which the signal function
 * reads each time a signal arrives. A null handler given to HandleInterrupts restores default
 * handling; HandleFirstInterrupt resets each signal to default after its first delivery.
 */
#include "platform/interrupt.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace plat {

namespace {

std::atomic<InterruptHandler> g_handler{nullptr};

void OnSignal(int) {
    const InterruptHandler handler = g_handler.load();
    if (handler) handler();
}

}  // namespace

bool HandleInterrupts(InterruptHandler handler) {
    g_handler.store(handler);
    struct sigaction action = {};
    action.sa_handler = handler ? OnSignal : SIG_DFL;
    sigemptyset(&action.sa_mask);
    bool installed = true;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        installed = sigaction(signal, &action, nullptr) == 0 && installed;
    return installed;
}

bool HandleFirstInterrupt(InterruptHandler handler) {
    g_handler.store(handler);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores default handling after one delivery, so a second Ctrl+C ends the
    // process; SA_RESTART resumes interrupted calls.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    bool installed = true;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        installed = sigaction(signal, &action, nullptr) == 0 && installed;
    return installed;
}

}  // namespace plat
