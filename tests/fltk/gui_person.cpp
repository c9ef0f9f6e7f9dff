/*
 * Lets a GUI test act as a person: a script runs on a thread of its own and drives the real X
 * pointer and keyboard through xdotool, while the calling thread keeps serving FLTK events. Waits
 * poll a condition every 50 ms up to a limit. Windows are found by exact title, and a drawing
 * counts as settled once two screen captures in a row match pixel for pixel. Keys wait for their
 * window to be active, and widget reads go through OnUi.
 */
#include "gui_person.h"

#include <gtest/gtest.h>
// X11's macros after GoogleTest's names.
#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "run_command.h"
#include "views/uithread.h"

namespace {

std::string ScreenshotFolder() { return std::string(SEALVANE_BIN_DIR) + "/../screenshots/"; }

// Escapes regex metacharacters and anchors both ends so xdotool's --name search matches the title
// literally: "Select (1)" becomes "^Select \(1\)$".
std::string ExactTitlePattern(const std::string& title) {
    std::string pattern = "^";
    for (const char c : title) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// npos as a length takes the rest, so text without a newline comes back whole.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// This thread keeps pumping FLTK events so windows answer the xdotool input; Fl::awake ends the
// current wait as soon as the script finishes, and the 0.05 s timeout bounds the delay otherwise.
void PlayPerson(const std::function<void()>& script) {
    std::atomic<bool> done{false};
    std::thread person([&] {
        script();
        done = true;
        Fl::awake();
    });
    while (!done) Fl::wait(0.05);
    person.join();
}

void OnUi(const std::function<void()>& call) { RunOnUiThread(call); }

// The condition is tried once more at the deadline, so one that turns true during the last sleep
// still counts.
bool WaitUntil(const std::function<bool()>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

std::string WaitForWindow(const std::string& title, double seconds) {
    std::string id;
    WaitUntil(
        [&] {
            // Only the first id is kept when several visible windows match.
            id = FirstLine(CommandOutput({"xdotool", "search", "--onlyvisible", "--name", ExactTitlePattern(title)}));
            return !id.empty();
        },
        seconds);
    EXPECT_FALSE(id.empty()) << "no window \"" << title << "\" appeared";
    if (!id.empty()) {
        // A found window must also settle its drawing before its id is returned; a missing one
        // fails the test and yields an empty id.
        EXPECT_TRUE(WaitUntilDrawn(id)) << "window \"" << title << "\" was never fully drawn";
    }
    return id;
}

bool WaitUntilActive(const std::string& window, double seconds) {
    const bool active = WaitUntil(
        [&] {
            // Each poll asks for activation again, since one request may be ignored or come too
            // early.
            if (FirstLine(CommandOutput({"xdotool", "getactivewindow"})) == window) return true;
            RunCommand({"xdotool", "windowactivate", window});
            return false;
        },
        seconds);
    EXPECT_TRUE(active) << "window " << window << " never became the active window";
    return active;
}

bool WaitUntilDrawn(const std::string& window, double seconds) {
    const std::string folder = ScreenshotFolder();
    RunCommand({"mkdir", "-p", folder});
    // The process id in the names keeps parallel test processes from overwriting each other's
    // captures.
    const std::string last = folder + "drawn_last_" + std::to_string(getpid()) + ".png";
    const std::string now = folder + "drawn_now_" + std::to_string(getpid()) + ".png";
    // With no earlier capture the first comparison fails, so settling needs at least two
    // successful captures.
    std::remove(last.c_str());
    const bool settled = WaitUntil(
        [&] {
            if (RunCommand({"import", "-window", window, now}) != 0) return false;
            const bool same =
                CommandOutput({"sh", "-c", "compare -metric AE \"$0\" \"$1\" null: 2>&1", last, now}) == "0";
            // The new capture becomes the one the next poll compares against.
            std::rename(now.c_str(), last.c_str());
            return same;
        },
        seconds);
    std::remove(last.c_str());
    return settled;
}

void RedrawNow(Fl_Window& window) {
    OnUi([&] {
        window.redraw();
        Fl::flush();
        // XSync returns once the X server has processed the drawing that flush sent.
        XSync(fl_display, False);
    });
}

bool WaitForTooltip(double seconds) {
    const bool shown = WaitUntil(
        [] {
            // FLTK's window list is read on the UI thread on each poll.
            bool shown = false;
            OnUi([&] {
                for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
                    if (window->tooltip_window() && window->visible()) shown = true;
            });
            return shown;
        },
        seconds);
    if (!shown)
        OnUi([] {
            Fl_Widget* below = Fl::belowmouse();
            Fl_Window* top = below ? below->top_window() : nullptr;
            std::fprintf(stderr,
                         "no tooltip: below the pointer %s (tooltip %s), its window %s%s; grab %s; "
                         "tooltip target %s, enabled %d, delay %.2f\n",
                         below ? (below->label() ? below->label() : "(a widget)") : "(nothing)",
                         below && below->tooltip() ? below->tooltip() : "(none)",
                         top ? (top->visible() ? "visible" : "not visible") : "(none)",
                         top && top->shown() ? ", shown" : "", Fl::grab() ? "held" : "none",
                         Fl_Tooltip::current() == below ? "the same" : "another",
                         Fl_Tooltip::enabled(), Fl_Tooltip::delay());
        });
    return shown;
}

bool WaitForWindowGone(const std::string& title, double seconds) {
    return WaitUntil(
        [&] {
            return CommandOutput({"xdotool", "search", "--onlyvisible", "--name", ExactTitlePattern(title)}).empty();
        },
        seconds);
}

bool Xdo(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const bool ok = RunCommand(command) == 0;
    // arguments must hold at least the subcommand, which front() reads for the message.
    EXPECT_TRUE(ok) << "xdotool " << arguments.front() << " failed";
    return ok;
}

void MoveTo(const std::string& window, int x, int y) {
    Xdo({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
}

void ClickAt(const std::string& window, int x, int y, int button, int repeat) {
    MoveTo(window, x, y);
    // The click lands where the move just put the pointer; repeats are 80 ms apart.
    Xdo({"click", "--repeat", std::to_string(repeat), "--delay", "80", std::to_string(button)});
}

void Keys(const std::string& window, const std::vector<std::string>& keys) {
    WaitUntilActive(window);
    // --clearmodifiers lifts held modifier keys while sending, so they don't change the keys.
    std::vector<std::string> arguments{"key", "--clearmodifiers", "--delay", "60"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Xdo(arguments);
}

void TypeText(const std::string& window, const std::string& text) {
    WaitUntilActive(window);
    Xdo({"type", "--clearmodifiers", "--delay", "25", text});
}

void ReplaceText(const std::string& window, const std::string& text) {
    // End then Shift+Home selects the whole one-line field, so the typed text replaces it.
    Keys(window, {"End", "shift+Home"});
    TypeText(window, text);
}

void Screenshot(const std::string& name, Drawing drawing) {
    RunCommand({"mkdir", "-p", ScreenshotFolder()});
    if (drawing == Drawing::Settled) {
        // "root" makes the whole screen settle first; Moving skips this wait.
        EXPECT_TRUE(WaitUntilDrawn("root")) << "the screen never settled for " << name;
    }
    EXPECT_EQ(RunCommand({"import", "-window", "root", ScreenshotFolder() + "mainwin_" + name + ".png"}), 0)
        << "screenshot " << name;
}

bool WaitUntilFramed(Fl_Window& window, double seconds) {
    // Reparented into the window manager's frame and viewable: before that, the frame
    // unmaps and maps the window again, and a pointer already over it loses its hover.
    const auto framed = [&] {
        // Handles pending events without blocking so the X id and mapping state are current.
        Fl::check();
        const Window xid = fl_xid(&window);
        if (!xid) return false;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // A parent other than the root means the window manager has reparented the window into its
        // frame; the child list is only freed.
        if (!XQueryTree(fl_display, xid, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        XWindowAttributes attributes;
        return parent != root && XGetWindowAttributes(fl_display, xid, &attributes) &&
               attributes.map_state == IsViewable;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!framed()) {
        if (std::chrono::steady_clock::now() >= end) {
            // On timeout, the window tree and the root's client list are printed to show whether a
            // window manager runs and holds the window.
            const std::string id = std::to_string(static_cast<unsigned long>(fl_xid(&window)));
            std::fprintf(stderr, "not framed: window %s\n%s\n%s\n", id.c_str(),
                         CommandOutput({"xwininfo", "-root", "-tree"}).c_str(),
                         CommandOutput({"xprop", "-root", "_NET_CLIENT_LIST", "_NET_SUPPORTING_WM_CHECK"}).c_str());
            return false;
        }
        Fl::wait(0.05);
    }
    // One more pass handles events caused by the final mapping before returning.
    Fl::check();
    return true;
}

std::string WindowId(Fl_Window& window) {
    std::string id;
    // fl_xid is read on the UI thread; it is 0 while the window has no X window.
    OnUi([&] { id = std::to_string(static_cast<unsigned long>(fl_xid(&window))); });
    return id;
}

int ColoursOnScreen(const std::string& window, int x, int y, int w, int h) {
    // The window's place on the screen, under whatever frame the window manager gave it.
    int left = 0, top = 0;
    // --shell prints lines such as X=120 and Y=80, the window's place on the screen, added to the
    // given offsets to crop the screen capture.
    std::istringstream geometry(CommandOutput({"xdotool", "getwindowgeometry", "--shell", window}));
    std::string line;
    while (std::getline(geometry, line)) {
        if (line.rfind("X=", 0) == 0) left = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) top = std::stoi(line.substr(2));
    }
    const std::string crop = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(left + x) + "+" +
                             std::to_string(top + y);
    const std::string file = ScreenshotFolder() + "region_" + std::to_string(getpid()) + ".png";
    RunCommand({"mkdir", "-p", ScreenshotFolder()});
    if (RunCommand({"import", "-window", "root", "-crop", crop, "+repage", file}) != 0) return -1;
    // identify's %k is the count of distinct colours; -1 stands for a failed capture or no output.
    const std::string count = CommandOutput({"identify", "-format", "%k", file});
    std::remove(file.c_str());
    return count.empty() ? -1 : std::stoi(count);
}
