#include "views/dialogwindow.h"

#include <FL/Fl.H>

#include "views/defaultbutton.h"
#include "views/theme.h"

DialogWindow::DialogWindow(int w, int h, const std::string& caption)
    : Fl_Double_Window(w, h), caption_(caption) {
    copy_label(caption_.c_str());
    color(theme::kWindowColor);
    callback(WindowCallback);
}

DialogWindow::~DialogWindow() = default;

void DialogWindow::WindowCallback(Fl_Widget* widget, void*) {
    auto* dialog = static_cast<DialogWindow*>(widget);
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
        dialog->OnEscape();
    } else {
        dialog->OnCloseRequest();
    }
}

namespace {
DefaultButton* FindDefaultButton(Fl_Group& group) {
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (auto* button = dynamic_cast<DefaultButton*>(child)) return button;
        if (Fl_Group* inner = child->as_group()) {
            if (DefaultButton* button = FindDefaultButton(*inner)) return button;
        }
    }
    return nullptr;
}
}  // namespace

bool RouteEnterToDefaultButton(Fl_Group& window, int event) {
    if (event != FL_KEYBOARD && event != FL_SHORTCUT) return false;
    if (Fl::event_key() != FL_Enter && Fl::event_key() != FL_KP_Enter) return false;
    // Taken even when the default is disabled: FLTK would otherwise move the focus on it.
    // A window without our default button keeps FLTK's own handling (Fl_Return_Button).
    DefaultButton* button = FindDefaultButton(window);
    if (!button) return false;
    button->handle(FL_SHORTCUT);
    return true;
}

int DialogWindow::handle(int event) {
    if (RouteEnterToDefaultButton(*this, event)) return 1;
    return Fl_Double_Window::handle(event);
}

void DialogWindow::OnEscape() { EndDialog(cancelResult_); }
void DialogWindow::OnCloseRequest() { EndDialog(cancelResult_); }

void DialogWindow::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    hide();
}

int DialogWindow::RunModal() {
    ended_ = false;
    end();
    set_modal();
    PlaceOverOwner(*this);
    show();
    while (!ended_) {
        Fl::wait();
        // Hidden by other means: a close request, and back if the dialog refuses it.
        if (!ended_ && !shown()) {
            OnCloseRequest();
            if (!ended_) show();
        }
    }
    return result_;
}

void PlaceOverOwner(Fl_Window& window) {
    Fl_Window* owner = nullptr;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        if (w != &window && w->shown() && w->visible()) {
            owner = w;
            break;
        }
    }
    int x, y, w, h;
    if (owner) {
        x = owner->x();
        y = owner->y();
        w = owner->w();
        h = owner->h();
    } else {
        Fl::screen_work_area(x, y, w, h);
    }
    window.position(x + (w - window.w()) / 2, y + (h - window.h()) / 2);
}
