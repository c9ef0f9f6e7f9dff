/*
 * Draws a CTipModel as a dialog: a framed white panel with the bulb picture, a heading, a thin
 * rule and the tip text, over a check box and the Next Tip and Close buttons. The dialog keeps no
 * tip state of its own; each button acts on the model it holds by reference and then redraws from
 * TipText. Next Tip is disabled once the model can no longer offer a tip. Only Close copies the
 * check box into the model and stores it in the profile.
 */
#include "extras/tipdlg.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_RGB_Image.H>

#include "views/defaultbutton.h"
#include "views/dialogparts.h"
#include "views/labeltext.h"
#include "views/pictures.h"
#include "views/theme.h"

namespace {

using namespace theme;
constexpr int kWidth = 470;
constexpr int kHeight = 290;
constexpr int kPicture = 48;   // the bulb, drawn at the framed area's top-left corner

}  // namespace

CTipDlg::CTipDlg(CTipModel& model) : DialogWindow(kWidth, kHeight, "Tip of the Day"), model_(model) {
    const int frameW = kWidth - 2 * kMargin;
    // The frame fills the dialog inside the margins, leaving room below it for the section gap and
    // the button row.
    const int frameH = kHeight - 2 * kMargin - kButtonHeight - kSectionGap;
    auto* frame = new Fl_Box(kMargin, kMargin, frameW, frameH);
    frame->box(FL_BORDER_BOX);
    frame->color(kFieldColor);
    frame->color2(kFieldColor);

    // One pixel inside the frame's border, so the contents do not cover it.
    const int inner = kMargin + 1;
    auto* bulb = new Fl_Box(inner + 6, inner + 6, kPicture, kPicture);
    bulb->box(FL_NO_BOX);
    if (Fl_RGB_Image* image = LoadPicture("tip_bulb")) bulb->image(image);

    // The heading sits right of the picture, centred in the band as tall as the picture
    // plus ten pixels.
    auto* heading = new Fl_Box(inner + 6 + kPicture + kGap, inner, frameW - kPicture - 2 * kGap - 8, kPicture + 10);
    heading->label(TIP_HEADING);
    heading->labelfont(FL_HELVETICA_BOLD);
    heading->labelsize(kFontSize + 6);
    heading->labelcolor(kTextColor);
    heading->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

    // With the 48-pixel picture, the heading band runs from inner to inner + 58, this rule sits at
    // inner + 60, and the tip starts at inner + 68.
    auto* rule = new Fl_Box(inner + 6 + kPicture + kGap, inner + kPicture + 12, frameW - kPicture - 2 * kGap - 14, 1);
    rule->box(FL_FLAT_BOX);
    rule->color(fl_rgb_color(0xd5, 0xdb, 0xe3));

    const int tipY = inner + kPicture + 20;
    // The tip's height takes it down to 8 pixels above the frame's bottom edge, which lies at
    // kMargin + frameH.
    tip_ = new Fl_Box(inner + 6 + kPicture + kGap, tipY, frameW - kPicture - 2 * kGap - 14,
                      kMargin + frameH - tipY - 8);
    tip_->box(FL_FLAT_BOX);
    tip_->color(kFieldColor);
    tip_->labelcolor(kTextColor);
    tip_->labelsize(kFontSize + 1);
    tip_->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);

    const int buttonsY = kHeight - kMargin - kButtonHeight;
    showAtStartUp_ = new Fl_Check_Button(kMargin, buttonsY, 186, kButtonHeight, "&Show Tips on StartUp");
    showAtStartUp_->value(model_.showAtStartUp ? 1 : 0);

    next_ = new Fl_Button(kWidth - kMargin - 2 * kButtonWidth - kGap, buttonsY, kButtonWidth, kButtonHeight,
                          "&Next Tip");
    next_->callback(OnNextTip, this);
    // A model that found no tips file, or failed to seek in it, disables Next Tip from the start.
    if (!model_.CanShowNext()) next_->deactivate();
    auto* close = new DefaultButton(kWidth - kMargin - kButtonWidth, buttonsY, kButtonWidth, kButtonHeight,
                                    "&Close");
    close->callback(OnClose, this);
    end();
    SetWindowIcon(*this, "tip_bulb");
    // Called after end(), once every widget exists, to show the tip the model read when it was
    // built.
    ShowTip();
}

void CTipDlg::ShowTip() {
    std::string text = model_.TipText();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // copy_label gives the box its own copy, because text is a local that goes away on return.
    tip_->copy_label(LabelText(text).c_str());
    redraw();
}

void CTipDlg::OnNextTip(Fl_Widget*, void* self) {
    auto* dialog = static_cast<CTipDlg*>(self);
    dialog->model_.NextTip();
    // NextTip may give up, after a pass with no tip line or a failed rewind, and then shows the
    // trouble message instead of a tip; so the button is checked again after every step.
    if (!dialog->model_.CanShowNext()) dialog->next_->deactivate();
    dialog->ShowTip();
}

void CTipDlg::OnClose(Fl_Widget*, void* self) {
    auto* dialog = static_cast<CTipDlg*>(self);
    // Only Close records the check box; Escape and the close box leave the stored choice as it
    // was.
    dialog->model_.showAtStartUp = dialog->showAtStartUp_->value() != 0;
    dialog->model_.StoreStartUpChoice();
    dialog->EndDialog(1);
}
