/*
 * Tests for a usable X display by opening, then at once closing, a connection to DISPLAY.
 */
#include "startup.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool DisplayAvailable() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(name);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}
