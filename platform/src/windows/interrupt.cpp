#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>

namespace plat {

namespace {

std::atomic<InterruptHandler> g_handler{nullptr};
std::atomic<bool> g_firstOnly{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const InterruptHandler handler = g_handler.load();
    if (!handler) return FALSE;  // the next handler: the default ends the program
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            // Once only: the next event finds no handler and ends the program.
            if (g_firstOnly.load()) g_handler.store(nullptr);
            handler();
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

bool HandleFirstInterrupt(InterruptHandler handler) {
    const bool installed = HandleInterrupts(handler);
    g_firstOnly.store(true);
    return installed;
}

bool HandleInterrupts(InterruptHandler handler) {
    static std::atomic<bool> registered{false};
    g_firstOnly.store(false);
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
