#pragma once
// CSplashDlg: the picture shown for about a second while the program starts. No caption,
// no buttons; its timer closes it.
#include <FL/Fl_Double_Window.H>

class CSplashDlg : public Fl_Double_Window {
public:
    static constexpr double kShowSeconds = 1.0;

    explicit CSplashDlg(double showSeconds = kShowSeconds);
    // Shows the splash modally until its timer has closed it.
    void DoModal();
    // Set at construction; the first timer tick clears it and closes the dialog.
    bool Armed() const { return armed_; }

private:
    static void OnTimer(void* self);
    double showSeconds_;
    bool armed_ = true;
};
