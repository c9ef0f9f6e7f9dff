/*
 * Positions the extraction progress window relative to the main window.
 */
#include "stub/stubprogressdlg.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>

#include "views/progressdlg.h"

void CStubProgressDlg::Place(CProgressDlg& progress, const Fl_Window& mainWindow) {
    // decorated_h includes the window frame and is not const, hence the cast.
    const int outerHeight = const_cast<Fl_Window&>(mainWindow).decorated_h();
    int x = mainWindow.x() + (mainWindow.w() - progress.w()) / 2;
    int y = mainWindow.y() + outerHeight / 4;
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh, mainWindow.x(), mainWindow.y());
    // If the progress window is larger than the work area, the outer max pins it to the area's
    // left or top edge.
    x = std::max(sx, std::min(x, sx + sw - progress.w()));
    y = std::max(sy, std::min(y, sy + sh - progress.h()));
    progress.position(x, y);
}
