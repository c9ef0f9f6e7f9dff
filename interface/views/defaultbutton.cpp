#include "views/defaultbutton.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "views/theme.h"

DefaultButton::DefaultButton(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label) {}

int DefaultButton::handle(int event) {
    if (event == FL_SHORTCUT && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
        visible_r()) {
        // Enter is this button's; a focused button answers Space (FLTK's way).
        Fl_Button* pressed = this;
        if (!pressed->active_r()) return 1;  // a disabled default swallows Enter
        pressed->do_callback();
        return 1;
    }
    return Fl_Button::handle(event);
}

void DefaultButton::draw() {
    Fl_Button::draw();
    if (!active_r()) return;
    fl_color(theme::kAccentColor);
    fl_rect(x(), y(), w(), h());
    fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
}
