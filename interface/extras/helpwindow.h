#pragma once
// The help window: our HTML help file in an Fl_Help_View, opened at its contents, with
// Contents and Close. One window per program, shown again by every request.
#include <string>

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>

class CHelpWindow : public Fl_Double_Window {
public:
    CHelpWindow();
    // Loads the help file and shows it at its contents; a file that cannot be read is
    // said so in the window.
    void ShowFile(const std::string& helpFile);
    Fl_Help_View& View() { return *view_; }

private:
    static void OnContents(Fl_Widget*, void* self);
    static void OnClose(Fl_Widget*, void* self);

    Fl_Help_View* view_ = nullptr;
    std::string title_;
};
