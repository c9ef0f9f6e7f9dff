/*
 * Builds the modal "Scanning completed." dialog, with a shield picture and the hint text on top
 * and "Virus Info>>" and "Close" in a row at the bottom. The static callbacks receive the dialog
 * through their user-data pointer and forward to member functions. The info button and Escape both
 * show the information message through the UI host and leave the dialog open, while Close ends the
 * modal run with 1.
 */
#include "extras/virusinfodlg.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_RGB_Image.H>

#include "views/defaultbutton.h"
#include "views/dialogparts.h"
#include "views/pictures.h"
#include "views/theme.h"

namespace {

using namespace theme;
constexpr int kWidth = 400;
// The height is one row of icon and text plus one row of buttons, with margins above and below and
// a section gap between them.
constexpr int kHeight = kMargin + kIconSize + kSectionGap + kButtonHeight + kMargin;

}  // namespace

CVirusInfoDlg::CVirusInfoDlg(UiHost& ui) : DialogWindow(kWidth, kHeight, SCAN_COMPLETED_CAPTION), ui_(ui) {
    auto* icon = new Fl_Box(kMargin, kMargin, kIconSize, kIconSize);
    icon->box(FL_NO_BOX);
    // When the picture cannot be loaded, the box stays empty and the layout is unchanged.
    if (Fl_RGB_Image* image = LoadPicture("scan_shield")) icon->image(image);
    auto* text = new Fl_Box(kMargin + kIconSize + kSectionGap, kMargin, kWidth - 2 * kMargin - kIconSize - kSectionGap,
                            kIconSize, SCAN_COMPLETED_TEXT);
    text->labelcolor(kTextColor);
    text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);

    const int buttonsY = kHeight - kMargin - kButtonHeight;
    // The info button is 16 pixels wider than the standard width, and its x moves left by the same
    // 16, so its right edge still sits kGap before Close.
    auto* info = new Fl_Button(kWidth - kMargin - 2 * kButtonWidth - kGap - 16, buttonsY, kButtonWidth + 16,
                               kButtonHeight, "Virus Info>>");
    info->callback(OnVirusInfo, this);
    auto* close = new DefaultButton(kWidth - kMargin - kButtonWidth, buttonsY, kButtonWidth, kButtonHeight, "Close");
    close->callback(OnClose, this);
    // end() closes the window's widget group, so the widgets created above become its children.
    end();
    SetWindowIcon(*this, "scan_shield");
}

void CVirusInfoDlg::ShowVirusInfo() {
    ui_.MessageBox(VIRUS_INFO_TEXT, "", MsgButtons::Ok, MsgIcon::Information);
}

void CVirusInfoDlg::OnEscape() { ShowVirusInfo(); }

void CVirusInfoDlg::OnVirusInfo(Fl_Widget*, void* self) { static_cast<CVirusInfoDlg*>(self)->ShowVirusInfo(); }

void CVirusInfoDlg::OnClose(Fl_Widget*, void* self) { static_cast<CVirusInfoDlg*>(self)->EndDialog(1); }
