/*
 * Builds the new-pass-phrase dialog by stacking a picture, two masked fields and the OK/Cancel
 * pair downward, then sizing the window to fit. Each edit in either field copies both secrets into
 * fields_, and fields_.OkEnabled decides whether OK is active. OK checks it again before ending
 * with PASS_PHRASE_ACCEPTED, and Cancel ends with DIALOG_CANCEL. RunNewPassPhraseDialog runs the
 * dialog modally and copies the text out only on acceptance.
 */
#include "views/pwddlg.h"

#include <FL/Fl_Button.H>

#include "port/uihost.h"
#include "views/dialogparts.h"
#include "views/maskedinput.h"
#include "views/theme.h"

namespace {
constexpr int kWidth = 420;
}

// The height of 100 is only a start; size() below replaces it once y has passed the buttons.
CPwdDlg::CPwdDlg() : DialogWindow(kWidth, 100, "Pass phrase") {
    using namespace theme;
    SetCancelResult(DIALOG_CANCEL);
    SetWindowIcon(*this, "key");
    begin();
    AddPicture(kMargin, kMargin, "key");
    // Controls sit to the right of the picture. With the theme values, x = 14 + 48 + 14 = 76 and w
    // = 420 - 76 - 14 = 330.
    const int x = kMargin + kIconSize + kSectionGap;
    const int w = kWidth - x - kMargin;
    int y = kMargin;
    AddTextLine(x, y, w, "Enter Pass phrase:");
    y += kLabelHeight + 2;
    entered_ = new MaskedInput(x, y, w, kEditHeight);
    y += kEditHeight + kGap + 2;
    AddTextLine(x, y, w, "Confirm Pass phrase:");
    y += kLabelHeight + 2;
    confirmation_ = new MaskedInput(x, y, w, kEditHeight);
    y += kEditHeight + kSectionGap + 4;
    // AddOkCancel returns the Cancel button through this pointer, so its callback can be set after
    // end().
    Fl_Widget* cancel = nullptr;
    ok_ = AddOkCancel(kWidth, y, &cancel);
    end();
    size(kWidth, y + kButtonHeight + kMargin);

    for (MaskedInput* input : {entered_, confirmation_}) {
        // FL_WHEN_CHANGED runs FieldChanged on every edit, so the OK state follows each keystroke.
        input->when(FL_WHEN_CHANGED);
        input->callback(FieldChanged, this);
    }
    ok_->callback(OkPressed, this);
    cancel->callback(CancelPressed, this);
    ok_->deactivate();  // until the two fields are typed alike
    entered_->take_focus();
}

void CPwdDlg::FieldChanged(Fl_Widget*, void* data) {
    auto* dialog = static_cast<CPwdDlg*>(data);
    // Both fields are copied each time, so OkEnabled always compares their current contents.
    dialog->fields_.entered = dialog->entered_->Secret();
    dialog->fields_.confirmation = dialog->confirmation_->Secret();
    if (dialog->fields_.OkEnabled()) {
        dialog->ok_->activate();
    } else {
        dialog->ok_->deactivate();
    }
}

void CPwdDlg::OkPressed(Fl_Widget*, void* data) {
    auto* dialog = static_cast<CPwdDlg*>(data);
    // The rule is checked again, so OK can only end the dialog with fields that OkEnabled accepts.
    if (dialog->fields_.OkEnabled()) dialog->EndDialog(PASS_PHRASE_ACCEPTED);
}

void CPwdDlg::CancelPressed(Fl_Widget*, void* data) {
    static_cast<CPwdDlg*>(data)->EndDialog(DIALOG_CANCEL);
}

int CPwdDlg::DoModal() { return RunModal(); }

int RunNewPassPhraseDialog(std::string& passPhrase) {
    CPwdDlg dialog;
    const int result = dialog.DoModal();
    // On any other result passPhrase keeps its previous value.
    if (result == PASS_PHRASE_ACCEPTED) passPhrase = dialog.PassPhrase();
    return result;
}
