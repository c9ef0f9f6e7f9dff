#pragma once
// CPwdDlg: a new pass phrase, typed twice.
#include <string>

#include "views/dialogwindow.h"
#include "views/passphrasefields.h"

class Fl_Button;
class MaskedInput;

class CPwdDlg : public DialogWindow {
public:
    CPwdDlg();
    // PASS_PHRASE_ACCEPTED on OK, DIALOG_CANCEL otherwise.
    int DoModal();
    const std::string& PassPhrase() const { return fields_.entered; }

private:
    static void FieldChanged(Fl_Widget*, void* dialog);
    static void OkPressed(Fl_Widget*, void* dialog);
    static void CancelPressed(Fl_Widget*, void* dialog);

    NewPassPhraseFields fields_;
    MaskedInput* entered_;
    MaskedInput* confirmation_;
    Fl_Button* ok_;
};

// Runs CPwdDlg; on PASS_PHRASE_ACCEPTED the pass phrase goes into passPhrase.
int RunNewPassPhraseDialog(std::string& passPhrase);
