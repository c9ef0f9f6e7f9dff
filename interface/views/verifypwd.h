#pragma once
// CVerifyPwdDlg: the pass phrase of an archive being opened, typed once.
#include <string>

#include "views/dialogwindow.h"
#include "views/passphrasefields.h"

class Fl_Button;
class MaskedInput;

// The main program's prompt by default; the self-decryptor gives its own texts.
struct PassPhrasePromptTexts {
    std::string caption = "Verifying Passphrase";
    std::string label = "Enter Pass-phrase:";
    bool okNeedsText = true;
};

class CVerifyPwdDlg : public DialogWindow {
public:
    explicit CVerifyPwdDlg(const PassPhrasePromptTexts& texts = PassPhrasePromptTexts());
    // DIALOG_OK on OK, DIALOG_CANCEL otherwise.
    int DoModal();
    const std::string& PassPhrase() const { return fields_.entered; }

private:
    static void FieldChanged(Fl_Widget*, void* dialog);
    static void OkPressed(Fl_Widget*, void* dialog);
    static void CancelPressed(Fl_Widget*, void* dialog);

    VerifyPassPhraseFields fields_;
    std::string label_;
    MaskedInput* entered_;
    Fl_Button* ok_;
};

// Runs CVerifyPwdDlg; on DIALOG_OK the typed text goes into passPhrase, on Cancel it is
// left as it was.
int RunVerifyPassPhraseDialog(std::string& passPhrase,
                              const PassPhrasePromptTexts& texts = PassPhrasePromptTexts());
