/*
 * Shows a borderless picture window as a modal splash and closes it from a one-shot FLTK timeout.
 * DoModal shows the window, adds the timeout, and pumps events until the window is hidden. It then
 * removes the timeout in every case, because the callback holds a raw pointer to this window.
 */
#include "extras/splashdlg.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_RGB_Image.H>

#include "views/dialogwindow.h"
#include "views/dialogparts.h"
#include "views/pictures.h"

namespace {

constexpr int kWidth = 480;   // the picture's own size
constexpr int kHeight = 260;

}  // namespace

CSplashDlg::CSplashDlg(double showSeconds)
    : Fl_Double_Window(kWidth, kHeight, "Quorvel Sealvane"), showSeconds_(showSeconds) {
    clear_border();
    auto* picture = new Fl_Box(0, 0, kWidth, kHeight);
    picture->box(FL_NO_BOX);
    if (Fl_RGB_Image* image = LoadPicture("splash")) picture->image(image);
    end();
    SetWindowIcon(*this, "app_icon");
}

void CSplashDlg::OnTimer(void* self) {
    auto* splash = static_cast<CSplashDlg*>(self);
    // The armed_ flag makes the close happen once; any later tick finds it cleared and does
    // nothing.
    if (!splash->armed_) return;
    splash->armed_ = false;
    Fl::remove_timeout(OnTimer, self);
    splash->hide();
}

void CSplashDlg::DoModal() {
    set_modal();
    PlaceOverOwner(*this);
    show();
    Fl::add_timeout(showSeconds_, OnTimer, this);
    while (shown()) Fl::wait();
    // Closed another way (the window manager): the timer must not outlive the window.
    Fl::remove_timeout(OnTimer, this);
}
