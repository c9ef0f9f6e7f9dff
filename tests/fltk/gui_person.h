#pragma once
// GUI tests play the person from a thread of their own, with xdotool's real pointer and
// key events, while the test's main thread serves the windows. Every wait polls for its
// condition with a generous limit; keys go to a window once it is the active one.
#include <functional>
#include <string>
#include <vector>

class Fl_Window;

// Runs script on a new thread and serves FLTK events here until it returns.
void PlayPerson(const std::function<void()>& script);

// Runs call on the UI thread (widgets are read and changed only there).
void OnUi(const std::function<void()>& call);

// Polls condition until it holds; false after the limit.
bool WaitUntil(const std::function<bool()>& condition, double seconds = 60);

// The id of the visible window whose title is exactly title, "" after the limit.
std::string WaitForWindow(const std::string& title, double seconds = 60);
// Makes the window the active one and waits until the window manager reports it so.
bool WaitUntilActive(const std::string& window, double seconds = 60);
// Waits until two captures in a row of the window ("root": the screen) are alike: its
// drawing has settled.
bool WaitUntilDrawn(const std::string& window, double seconds = 60);
// Redraws the window at once on the UI thread and waits until the X server has drawn it.
void RedrawNow(Fl_Window& window);
// Waits until an FLTK tooltip is shown.
bool WaitForTooltip(double seconds = 30);
// Waits until no visible window has that title.
bool WaitForWindowGone(const std::string& title, double seconds = 60);

// xdotool with these arguments; false when it failed.
bool Xdo(const std::vector<std::string>& arguments);
// Pointer and keys, relative to a window.
void MoveTo(const std::string& window, int x, int y);
void ClickAt(const std::string& window, int x, int y, int button = 1, int repeat = 1);
void Keys(const std::string& window, const std::vector<std::string>& keys);
void TypeText(const std::string& window, const std::string& text);

// Replaces the text of the focused one-line field: End, Shift+Home, then the text.
void ReplaceText(const std::string& window, const std::string& text);

// Saves the whole screen as build/screenshots/mainwin_<name>.png once its drawing settled;
// at once where something on it keeps moving (a progress bar).
enum class Drawing { Settled, Moving };
void Screenshot(const std::string& name, Drawing drawing = Drawing::Settled);

// An FLTK window's X id as xdotool prints it.
// On the UI thread, right after show(): waits, handling events, until the window manager
// has framed the window and it is viewable.
bool WaitUntilFramed(Fl_Window& window, double seconds = 60);
std::string WindowId(Fl_Window& window);

// How many colours the screen shows in a rectangle given in a window's coordinates: one
// for a plain area, many where a control is drawn.
int ColoursOnScreen(const std::string& window, int x, int y, int w, int h);
