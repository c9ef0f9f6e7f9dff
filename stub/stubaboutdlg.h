#pragma once
// CStubAboutDlg: the self-decryptor's about box: its picture, name and version, a line on
// what it does, "More Info>>" (the product's web page) and OK.
#include "views/dialogwindow.h"

class UiHost;

class CStubAboutDlg : public DialogWindow {
public:
    explicit CStubAboutDlg(UiHost& ui);
    int DoModal();

private:
    static void MoreInfo(Fl_Widget*, void* dialog);
    static void OkPressed(Fl_Widget*, void* dialog);

    UiHost& ui_;
};
