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
};
