/*
 * Builds the modal about box: a picture at the top left, three text lines to its right, and the
 * More Info>> and OK buttons at the bottom right. DoModal runs it through the DialogWindow base.
 * OK ends it with DIALOG_OK, and More Info asks the UI host to open the product page, leaving the
 * box open.
 */
#include "stub/stubaboutdlg.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include "port/uihost.h"
#include "stub/stubsettings.h"
#include "views/defaultbutton.h"
#include "views/dialogparts.h"
#include "views/theme.h"

namespace {
constexpr int kWidth = 430;
constexpr int kHeight = 150;
}  // namespace

CStubAboutDlg::CStubAboutDlg(UiHost& ui) : DialogWindow(kWidth, kHeight, "About Quorvel Self-Decryptor"), ui_(ui) {
    using namespace theme;
    AddPicture(kMargin, kMargin, "stub_app");
    // The text starts to the right of the picture, one section gap past it.
    const int textX = kMargin + kIconSize + kSectionGap;
    const int textW = kWidth - textX - kMargin;
    AddTextLine(textX, kMargin, textW, "Quorvel Self-Decryptor Version 1.0");
    AddTextLine(textX, kMargin + kLabelHeight + 4, textW, "Extracts the files of a Quorvel Sealvane");
    // The third line is placed one label height below the second.
    AddTextLine(textX, kMargin + 2 * kLabelHeight + 4, textW, "self-decrypting archive.");
    const int buttonsY = kHeight - kMargin - kButtonHeight;
    // OK first: it has the focus when the box opens, so Enter closes it.
    auto* ok = new DefaultButton(kWidth - kMargin - kButtonWidth, buttonsY, kButtonWidth, kButtonHeight, "OK");
    ok->callback(OkPressed, this);
    const int moreWidth = kButtonWidth + 20;
    // More Info sits one gap left of OK and is 20 pixels wider than a standard button so its label
    // fits.
    auto* more = new Fl_Button(kWidth - kMargin - kButtonWidth - kGap - moreWidth, buttonsY, moreWidth, kButtonHeight,
                               "More Info>>");
    more->callback(MoreInfo, this);
    end();
    SetWindowIcon(*this, "stub_app");
}

int CStubAboutDlg::DoModal() { return RunModal(); }

void CStubAboutDlg::MoreInfo(Fl_Widget*, void* dialog) {
    auto* self = static_cast<CStubAboutDlg*>(dialog);
    // The box stays open; a failure to open the page is told, not hidden.
    if (!self->ui_.OpenDocument(STUB_PRODUCT_PAGE))
        self->ui_.MessageBox(std::string("Couldn't open ") + STUB_PRODUCT_PAGE, "", MsgButtons::Ok,
                             MsgIcon::Exclamation);
}

void CStubAboutDlg::OkPressed(Fl_Widget*, void* dialog) { static_cast<CStubAboutDlg*>(dialog)->EndDialog(DIALOG_OK); }
