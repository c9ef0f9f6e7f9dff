/*
 * Builds the single-field pass-phrase prompt, with caption and label taken from
 * PassPhrasePromptTexts, and keeps fields_.entered in step with the masked input.
 * fields_.OkEnabled, with okNeedsText taken from the texts, decides whether OK is active. OK reads
 * the field once more before ending with DIALOG_OK. RunVerifyPassPhraseDialog copies the text out
 * only on that result.
 */
#include "views/verifypwd.h"

#include <FL/Fl_Button.H>

#include "port/uihost.h"
#include "views/dialogparts.h"
#include "views/maskedinput.h"
#include "views/theme.h"

namespace {
constexpr int kWidth = 400;
}

CVerifyPwdDlg::CVerifyPwdDlg(const PassPhrasePromptTexts& texts)
    : DialogWindow(kWidth, 100, texts.caption), label_(texts.label) {
    using namespace theme;
    // This is set before OkEnabled is first asked below, so the initial OK state follows the
    // texts.
    fields_.okNeedsText = texts.okNeedsText;
    SetCancelResult(DIALOG_CANCEL);
    SetWindowIcon(*this, "key");
    begin();
    AddPicture(kMargin, kMargin, "key");
    const int x = kMargin + kIconSize + kSectionGap;
    const int w = kWidth - x - kMargin;
    int y = kMargin;
    AddTextLine(x, y, w, label_);
    y += kLabelHeight + 2;
    entered_ = new MaskedInput(x, y, w, kEditHeight);
    // With only one field, the buttons come right after the edit box, followed by the wider
    // section gap.
    y += kEditHeight + kSectionGap + 4;
    Fl_Widget* cancel = nullptr;
    ok_ = AddOkCancel(kWidth, y, &cancel);
    end();
    size(kWidth, y + kButtonHeight + kMargin);

    entered_->when(FL_WHEN_CHANGED);
    entered_->callback(FieldChanged, this);
    ok_->callback(OkPressed, this);
    cancel->callback(CancelPressed, this);
    // OK starts active whenever the empty field already satisfies OkEnabled, for example when the
    // texts do not require text.
    if (!fields_.OkEnabled()) ok_->deactivate();
    entered_->take_focus();
}

void CVerifyPwdDlg::FieldChanged(Fl_Widget*, void* data) {
    auto* dialog = static_cast<CVerifyPwdDlg*>(data);
    dialog->fields_.entered = dialog->entered_->Secret();
    if (dialog->fields_.OkEnabled()) {
        dialog->ok_->activate();
    } else {
        dialog->ok_->deactivate();
    }
}

void CVerifyPwdDlg::OkPressed(Fl_Widget*, void* data) {
    auto* dialog = static_cast<CVerifyPwdDlg*>(data);
    // The field is read again here instead of relying on the last FieldChanged copy.
    dialog->fields_.entered = dialog->entered_->Secret();
    if (dialog->fields_.OkEnabled()) dialog->EndDialog(DIALOG_OK);
}

void CVerifyPwdDlg::CancelPressed(Fl_Widget*, void* data) {
    static_cast<CVerifyPwdDlg*>(data)->EndDialog(DIALOG_CANCEL);
}

int CVerifyPwdDlg::DoModal() { return RunModal(); }

int RunVerifyPassPhraseDialog(std::string& passPhrase, const PassPhrasePromptTexts& texts) {
    CVerifyPwdDlg dialog(texts);
    const int result = dialog.DoModal();
    // On Cancel passPhrase keeps its previous value.
    if (result == DIALOG_OK) passPhrase = dialog.PassPhrase();
    return result;
}
