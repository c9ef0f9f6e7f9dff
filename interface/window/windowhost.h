#pragma once
// The port of the main window: everything the person is asked through UiHost, plus the
// add-files dialog, which only the main window has.
#include "port/uihost.h"

class CAddFileDlg;

class WindowHost : public UiHost {
public:
    // Runs the add-files dialog until it closes. The person changes options through the
    // dialog's model and presses OK (CAddFileDlg::OnOK starts the add worker; the host
    // keeps the dialog open until Finished(), then returns true) or Cancel
    // (CAddFileDlg::OnCancel; returns false once it agrees to close).
    virtual bool RunAddFileDialog(CAddFileDlg& dialog) {
        (void)dialog;
        return false;
    }

    // A Yes/No question before something is lost: only Yes lets it go. A host whose
    // message box can make No the default button does so here.
    virtual MsgAnswer AskBeforeLosing(const std::string& text, const std::string& caption) {
        return MessageBox(text, caption, MsgButtons::YesNo, MsgIcon::Exclamation);
    }
};
