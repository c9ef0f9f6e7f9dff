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

void RunStartupExtras(UiHost& host, const std::vector<std::string>& arguments) {
    // The splash and the tip of the day are wired here once their windows exist.
    (void)host, (void)arguments;
}
