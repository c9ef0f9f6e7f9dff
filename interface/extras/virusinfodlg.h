#pragma once
// CVirusInfoDlg: "Scanning completed." once the scanner has ended. "Virus Info>>" (also
// Escape) explains what the scanner's silence means and keeps the dialog open; "Close"
// (the default) closes it.
#include "port/uihost.h"
#include "views/dialogwindow.h"

constexpr char SCAN_COMPLETED_CAPTION[] = "Scanning completed.";
constexpr char SCAN_COMPLETED_TEXT[] = "Click \"Virus Info\" Button for more information";
constexpr char VIRUS_INFO_TEXT[] =
    " If no error or warning dialog boxes were displayed by the virus scanner,\n"
    " it indicates that no viruses were found.";

class CVirusInfoDlg : public DialogWindow {
public:
    // The information message goes through ui.
    explicit CVirusInfoDlg(UiHost& ui);
    int DoModal() { return RunModal(); }

protected:
    void OnEscape() override;

private:
    void ShowVirusInfo();
    static void OnVirusInfo(Fl_Widget*, void* self);
    static void OnClose(Fl_Widget*, void* self);

    UiHost& ui_;
};
