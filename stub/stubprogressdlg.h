#pragma once
// CStubProgressDlg: the progress window of an extraction (the suite's progress window),
// placed below the top of the main window by a quarter of its height.
class CProgressDlg;
class Fl_Window;

class CStubProgressDlg {
public:
    // Centred across the main window, its top a quarter of the main window's outer height
    // below the main window's top; kept on the screen.
    static void Place(CProgressDlg& progress, const Fl_Window& mainWindow);
};
