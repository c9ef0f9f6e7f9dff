// xdnd_drop WINDOW X Y FILE: drops the text/uri-list in FILE on WINDOW at (X, Y), as a
// file manager does: the XDND protocol from enter to finished. Exit 0 when the target
// accepted the drop and said it is finished.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Shared by Send, WaitFor and main: main opens the display, fills target from the command line,
// interns the atoms and creates source before either helper is called.
Display* display;
Window source, target;
Atom xdndAware, xdndSelection, xdndEnter, xdndPosition, xdndStatus, xdndDrop, xdndFinished,
    xdndActionCopy, uriList;

// Sends one XDND client message to the target; as the protocol requires, the first long always
// carries the source window, and l1 to l4 fill the rest. XFlush pushes it out at once, since the
// caller then waits for an answer.
void Send(Atom type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Waits for a client message of that type, answering selection requests meanwhile.
bool WaitFor(Atom type, const std::string& data, XEvent& got, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Events are read without blocking; when none are pending, select waits up to 50 ms on the
    // display's connection before the deadline is checked again. Any event other than the awaited
    // message or a selection request is dropped.
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == type) {
                got = event;
                return true;
            }
            // The target fetches the dropped list by converting XdndSelection; only text/uri-list
            // or STRING get the file's bytes, written 8 bits wide into the requestor's property.
            // Any other target is answered with property None, which tells the requestor the
            // conversion failed.
            if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.display = display;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                reply.xselection.property = None;
                if (request.target == uriList || request.target == XA_STRING) {
                    XChangeProperty(display, request.requestor, request.property, request.target, 8,
                                    PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                                    static_cast<int>(data.size()));
                    reply.xselection.property = request.property;
                }
                XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                XFlush(display);
            }
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(display), &readable);
        timeval wait{0, 50000};
        select(ConnectionNumber(display) + 1, &readable, nullptr, nullptr, &wait);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit codes: 2 for bad use or no display, 1 when the window takes no drops, refuses, or does
    // not answer, 0 only after XdndFinished.
    if (argc != 5) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW X Y FILE\n");
        return 2;
    }
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xdnd_drop: no display\n");
        return 2;
    }
    target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    std::ifstream file(argv[4], std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::string data = content.str();

    xdndAware = XInternAtom(display, "XdndAware", False);
    xdndSelection = XInternAtom(display, "XdndSelection", False);
    xdndEnter = XInternAtom(display, "XdndEnter", False);
    xdndPosition = XInternAtom(display, "XdndPosition", False);
    xdndStatus = XInternAtom(display, "XdndStatus", False);
    xdndDrop = XInternAtom(display, "XdndDrop", False);
    xdndFinished = XInternAtom(display, "XdndFinished", False);
    xdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
    uriList = XInternAtom(display, "text/uri-list", False);

    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, target, xdndAware, 0, 1, False, AnyPropertyType, &type, &format, &count,
                           &after, &value) != Success || !value || count == 0) {
        std::fprintf(stderr, "xdnd_drop: the window does not take drops\n");
        return 1;
    }
    // The XdndAware property holds the highest version the target speaks; the lower of that and 5
    // goes into XdndEnter, shifted into the top byte of l1 as the protocol places it.
    const long version = std::min<long>(5, *reinterpret_cast<long*>(value));
    XFree(value);

    // A 1x1 window that is never mapped stands as the drag source; owning XdndSelection with it is
    // what lets the target's selection requests reach WaitFor.
    source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, xdndSelection, source, CurrentTime);
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), std::atoi(argv[2]), std::atoi(argv[3]),
                          &rootX, &rootY, &child);

    XEvent reply;
    Send(xdndEnter, version << 24, static_cast<long>(uriList), 0, 0);
    // XdndPosition packs root coordinates as x in the high 16 bits and y in the low 16: a point at
    // root (100, 40) becomes 6553640. The action asked for is copy.
    Send(xdndPosition, 0, (rootX << 16) | rootY, CurrentTime, static_cast<long>(xdndActionCopy));
    if (!WaitFor(xdndStatus, data, reply, 10)) {
        std::fprintf(stderr, "xdnd_drop: no status from the window\n");
        return 1;
    }
    // Bit 0 of l1 in XdndStatus is the target's accept flag; with it clear no drop is sent and the
    // program exits 1.
    if ((reply.xclient.data.l[1] & 1) == 0) {
        std::fprintf(stderr, "xdnd_drop: the window refused the drop\n");
        return 1;
    }
    // After the drop the target reads the data, so this wait keeps answering selection requests,
    // with 30 seconds allowed instead of the 10 given to the status.
    Send(xdndDrop, 0, CurrentTime, 0, 0);
    if (!WaitFor(xdndFinished, data, reply, 30)) {
        std::fprintf(stderr, "xdnd_drop: the window did not finish the drop\n");
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}
