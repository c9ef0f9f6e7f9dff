#pragma once
// CAboutDlg: banner across the top, side picture at the left, what the program is, a rule,
// OK and "More Info>>", which opens the product web page.
#include <functional>
#include <string>

#include "views/dialogwindow.h"

constexpr char ABOUT_CAPTION[] = "About Quorvel Sealvane1.0-Beta";

class CAboutDlg : public DialogWindow {
public:
    // openWebPage: called by "More Info>>"; the dialog stays open.
    explicit CAboutDlg(std::function<void()> openWebPage);
    int DoModal() { return RunModal(); }

private:
    static void OnMoreInfo(Fl_Widget*, void* self);
    static void OnOk(Fl_Widget*, void* self);

    std::function<void()> openWebPage_;
};
