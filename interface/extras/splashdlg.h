#pragma once
// CSplashDlg: the picture shown for about a second while the program starts. No caption,
// no buttons; its timer closes it.
#include <FL/Fl_Double_Window.H>

#include "extras/startupoptions.h"

class CSplashDlg : public Fl_Double_Window {
public:
    explicit CSplashDlg(double showSeconds = SPLASH_SECONDS);
    // Shows the splash modally until its timer has closed it.
    void DoModal();
    // Set at construction; the first timer tick clears it and closes the dialog.
    bool Armed() const { return armed_; }

private:
    static void OnTimer(void* self);
    double showSeconds_;
    bool armed_ = true;
};
