#pragma once
// CTipDlg: the tip of the day drawn from its CTipModel: a white framed area with the bulb,
// the heading and the tip; "&Show Tips on StartUp"; "&Next Tip" and "&Close".
#include "extras/tipmodel.h"
#include "views/dialogwindow.h"

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;

class CTipDlg : public DialogWindow {
public:
    explicit CTipDlg(CTipModel& model);
    // 1 after Close (the start-up choice stored), 2 after Escape or the close box.
    int DoModal() { return RunModal(); }

private:
    void ShowTip();
    static void OnNextTip(Fl_Widget*, void* self);
    static void OnClose(Fl_Widget*, void* self);

    CTipModel& model_;
    Fl_Box* tip_ = nullptr;
    Fl_Check_Button* showAtStartUp_ = nullptr;
    Fl_Button* next_ = nullptr;
};
