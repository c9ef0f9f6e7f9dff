#include "views/dialogparts.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include "views/defaultbutton.h"
#include <FL/Fl_Window.H>

#include "views/labeltext.h"
#include "views/pictures.h"
#include "views/theme.h"

Fl_Box* AddTextLine(int x, int y, int w, const std::string& text) {
    auto* line = new Fl_Box(x, y, w, theme::kLabelHeight);
    line->copy_label(LabelText(text).c_str());
    line->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    line->labelcolor(theme::kTextColor);
    return line;
}

Fl_Box* AddPicture(int x, int y, const std::string& pictureName) {
    Fl_RGB_Image* image = LoadPicture(pictureName, theme::kIconSize);
    if (!image) return nullptr;
    auto* box = new Fl_Box(x, y, theme::kIconSize, theme::kIconSize);
    box->image(image);
    return box;
}

Fl_Button* AddOkCancel(int windowWidth, int y, Fl_Widget** cancel) {
    using namespace theme;
    const int x = windowWidth - kMargin - 2 * kButtonWidth - kGap;
    auto* ok = new DefaultButton(x, y, kButtonWidth, kButtonHeight, "OK");
    auto* cancelButton = new Fl_Button(x + kButtonWidth + kGap, y, kButtonWidth, kButtonHeight, "Cancel");
    if (cancel) *cancel = cancelButton;
    return ok;
}

void SetWindowIcon(Fl_Window& window, const std::string& pictureName) {
    if (Fl_RGB_Image* image = LoadPicture(pictureName, 32)) window.icon(image);
}
