// Before any FLTK header: X11's macros (None) would break the port's names.
#include "extras/extras.h"
#include "extras/helpwindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include "platform/files.h"
#include "platform/process.h"
#include "views/dialogparts.h"
#include "views/dialogwindow.h"
#include "views/theme.h"

namespace {

using namespace theme;
constexpr int kWidth = 780;
constexpr int kHeight = 600;

// Links that leave the help open in the desktop's handler; the view stays where it is.
const char* FollowOutsideLinks(Fl_Widget*, const char* uri) {
    // A null uri becomes an empty link, which matches no scheme, so the null pointer itself is
    // returned unchanged.
    const std::string link = uri ? uri : "";
    // Web and mail links go to the desktop's handler, and returning nullptr tells Fl_Help_View not
    // to follow them. Any other link, such as another help page or an anchor, is returned
    // unchanged, and the view follows it.
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        if (link.rfind(scheme, 0) == 0) {
            plat::OpenWithDesktop(link);
            return nullptr;
        }
    }
    return uri;
}

// Escapes the characters that could end the <tt> element or start markup, so a file name shows
// literally; for example, a&b<c> becomes a&amp;b&lt;c&gt;.
std::string HtmlEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

CHelpWindow::CHelpWindow() : Fl_Double_Window(kWidth, kHeight, "Quorvel Sealvane Help") {
    color(kWindowColor);
    // The bar's only resizable child is an empty spring between the two buttons, so when the
    // window widens, Close moves with the right edge and Contents stays at the left.
    auto* bar = new Fl_Group(0, 0, kWidth, kButtonHeight + 2 * kGap);
    auto* contents = new Fl_Button(kGap, kGap, kButtonWidth, kButtonHeight, "&Contents");
    contents->callback(OnContents, this);
    auto* close = new Fl_Button(kWidth - kGap - kButtonWidth, kGap, kButtonWidth, kButtonHeight, "Close");
    close->callback(OnClose, this);
    auto* spring = new Fl_Group(2 * kGap + kButtonWidth, kGap, 10, kButtonHeight);
    spring->end();
    bar->resizable(spring);
    bar->end();

    const int top = kButtonHeight + 2 * kGap;
    // The view fills everything below the bar and is the window's resizable widget, so it takes
    // all the extra size.
    view_ = new Fl_Help_View(0, top, kWidth, kHeight - top);
    view_->box(FL_THIN_DOWN_BOX);
    view_->color(kFieldColor);
    view_->textfont(FL_HELVETICA);
    view_->textsize(kFontSize);
    view_->link(FollowOutsideLinks);
    end();
    resizable(view_);
    size_range(420, 300);
    SetWindowIcon(*this, "app_icon");
}

void CHelpWindow::ShowFile(const std::string& helpFile) {
    // A missing file and a failed load both put a generated page in place of the help, naming the
    // file in escaped form so it renders as text.
    if (!plat::FileExists(helpFile) || view_->load(helpFile.c_str()) != 0) {
        view_->value(("<html><head><title>Quorvel Sealvane Help</title></head><body><h2>Help is not available</h2><p>The help file <tt>" + HtmlEscaped(helpFile) +
                      "</tt> could not be read. It belongs beside the program; installing the program again "
                      "puts it back.</p></body></html>")
                         .c_str());
    }
    // The view is scrolled to the top on every request, so a repeated request shows the contents
    // again instead of the last place read.
    view_->topline(0);
    // The page's <title> is used when it is non-empty. It is copied into title_ because label()
    // keeps only the pointer, which must outlive the view's own string.
    title_ = view_->title() && *view_->title() ? view_->title() : "Quorvel Sealvane Help";
    label(title_.c_str());
    // The window is placed over its owner only the first time it is shown; later requests leave it
    // wherever it was moved.
    if (!shown()) PlaceOverOwner(*this);
    show();
}

void CHelpWindow::OnContents(Fl_Widget*, void* self) {
    static_cast<CHelpWindow*>(self)->view_->topline(0);
}

void CHelpWindow::OnClose(Fl_Widget*, void* self) { static_cast<CHelpWindow*>(self)->hide(); }

// Made on first use; lives as long as the program.
void ShowHelpWindow(const std::string& helpFile) {
    // The window is never deleted; Close only hides it, and the same window serves the next
    // request.
    static CHelpWindow* window = nullptr;
    if (!window) window = new CHelpWindow();
    window->ShowFile(helpFile);
}
