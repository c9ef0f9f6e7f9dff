/*
 * Builds the About dialog from fixed-position FLTK widgets: a banner picture across the top, a
 * side picture at the left, a column of wrapped paragraphs beside it, a thin rule, and two buttons
 * at the bottom right. The whole layout is worked out once from the theme constants, so the window
 * height is simply the sum of its bands. "More Info>>" only calls the function handed to the
 * constructor and leaves the dialog open. OK ends the dialog with 1, the same value set as the
 * cancel result.
 */
#include "extras/aboutdlg.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include "views/defaultbutton.h"
#include "views/dialogparts.h"
#include "views/pictures.h"
#include "views/theme.h"

namespace {

using namespace theme;
constexpr int kWidth = 440;    // the banner's width
constexpr int kBannerH = 76;
constexpr int kSideW = 112;
constexpr int kSideH = 200;
// The height stacks the banner, margin, side picture, section gap, button row and bottom margin;
// the text column beside the picture is not counted, so its paragraphs have to fit within kSideH.
constexpr int kHeight = kBannerH + kMargin + kSideH + kSectionGap + kButtonHeight + kMargin;

Fl_Box* PictureBox(int x, int y, int w, int h, const char* name) {
    auto* box = new Fl_Box(x, y, w, h);
    box->box(FL_NO_BOX);
    // A picture that fails to load leaves an empty borderless box, so the layout keeps its place.
    if (Fl_RGB_Image* image = LoadPicture(name)) box->image(image);
    return box;
}

// A paragraph as tall as its wrapped text; returns the y below it.
int Paragraph(int x, int y, int w, const char* text, Fl_Font font, int size, Fl_Color color) {
    // fl_measure uses the current font, so the font is set first; passing w in textW makes the
    // measurement wrap at that width and give back the wrapped height.
    fl_font(font, size);
    int textW = w, textH = 0;
    fl_measure(text, textW, textH);
    // The box gets exactly the measured height, so the next paragraph can start right below its
    // last line.
    auto* box = new Fl_Box(x, y, w, textH, text);
    box->labelfont(font);
    box->labelsize(size);
    box->labelcolor(color);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    return y + textH;
}

}  // namespace

CAboutDlg::CAboutDlg(std::function<void()> openWebPage)
    : DialogWindow(kWidth, kHeight, ABOUT_CAPTION), openWebPage_(std::move(openWebPage)) {
    // Escape or the close box then yields 1, the same result OnOk gives, so callers cannot tell
    // the two apart.
    SetCancelResult(1);
    PictureBox(0, 0, kWidth, kBannerH, "about_banner");
    const int top = kBannerH + kMargin;
    PictureBox(kMargin, top, kSideW, kSideH, "about_side");

    // The text column starts after the side picture and a section gap and runs to the right
    // margin, so textW is 440 - textX - kMargin.
    const int textX = kMargin + kSideW + kSectionGap;
    const int textW = kWidth - textX - kMargin;
    // Each Paragraph returns the y under its own text, and kGap is added before the next one, so
    // the column grows with however many lines each text wraps to.
    int y = Paragraph(textX, top, textW, "Quorvel Sealvane 1.0 Beta", FL_HELVETICA_BOLD, kFontSize + 3, kTextColor);
    y = Paragraph(textX, y + kGap, textW,
                  "Keeps files in archives and self-decrypting files locked with a pass phrase, each "
                  "file encrypted and compressed as you choose.",
                  FL_HELVETICA, kFontSize, kTextColor);
    y = Paragraph(textX, y + kGap, textW,
                  "Pass phrases are never stored. Nobody can recover the files of an archive whose "
                  "pass phrase is lost.",
                  FL_HELVETICA, kFontSize - 1, kMutedTextColor);
    Paragraph(textX, y + kGap, textW, "Copyright \xc2\xa9 2026 Quorvel", FL_HELVETICA, kFontSize - 1,
              kMutedTextColor);

    // The rule sits halfway through the section gap between the side picture and the button row.
    const int ruleY = top + kSideH + kSectionGap / 2;
    auto* rule = new Fl_Box(kMargin, ruleY, kWidth - 2 * kMargin, 2);
    rule->box(FL_THIN_DOWN_BOX);

    const int buttonsY = kHeight - kMargin - kButtonHeight;
    // This button is 16 pixels wider than a standard one, so its x also subtracts those 16 to keep
    // exactly kGap between it and OK.
    auto* more = new Fl_Button(kWidth - kMargin - 2 * kButtonWidth - kGap - 16, buttonsY, kButtonWidth + 16,
                               kButtonHeight, "More Info>>");
    more->callback(OnMoreInfo, this);
    auto* ok = new DefaultButton(kWidth - kMargin - kButtonWidth, buttonsY, kButtonWidth, kButtonHeight, "OK");
    ok->callback(OnOk, this);
    end();
    SetWindowIcon(*this, "app_icon");
}

void CAboutDlg::OnMoreInfo(Fl_Widget*, void* self) {
    auto* dialog = static_cast<CAboutDlg*>(self);
    // An empty function is allowed; the button then does nothing.
    if (dialog->openWebPage_) dialog->openWebPage_();
}

void CAboutDlg::OnOk(Fl_Widget*, void* self) { static_cast<CAboutDlg*>(self)->EndDialog(1); }
