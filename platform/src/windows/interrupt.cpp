#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>

namespace plat {

namespace {

std::atomic<InterruptHandler> g_handler{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const InterruptHandler handler = g_handler.load();
    if (!handler) return FALSE;  // the next handler: the default ends the program
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT: handler(); return TRUE;
        default: return FALSE;
    }
}

}  // namespace

bool HandleInterrupts(InterruptHandler handler) {
    static std::atomic<bool> registered{false};
    g_handler.store(handler);
    if (handler && !registered.exchange(true)) {
        // Ctrl-C may have been switched off for this process by the one that started it.
        SetConsoleCtrlHandler(nullptr, FALSE);
        if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
            registered = false;
            return false;
        }
    }
    return true;
}

}  // namespace plat
