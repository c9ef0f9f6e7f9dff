#pragma once
// The self-decryptor's main window, drawn from CSelfDecryptorDlg: the destination folder
// with its browse button, the list of files, the check box and the command buttons.
// Extraction runs on a worker thread, so the window keeps repainting; its buttons are
// disabled meanwhile and closing the window cancels the extraction first.
#include <FL/Fl_Double_Window.H>

#include <thread>
#include <vector>

class CSelfDecryptorDlg;
class Fl_Button;
class Fl_Check_Button;
class Fl_Input;
class Fl_Widget;
class StubFileTable;
class UiHost;

class CSelfDecryptorView : public Fl_Double_Window {
public:
    CSelfDecryptorView(CSelfDecryptorDlg& dialog, UiHost& ui);
    ~CSelfDecryptorView() override;

    // Runs until the window ends (Exit, Escape, the close box).
    void RunUntilClosed();
    // Rows selected in the list, top to bottom.
    std::vector<int> SelectedRows() const;

private:
    static void CommandCallback(Fl_Widget* widget, void* view);
    void AddCommandButton(Fl_Button* button, int control);
    static void CloseCallback(Fl_Widget* widget, void* view);
    void OnCommand(int control);
    void RequestClose();
    void ReadFields();
    void WriteFields();
    void UpdateEnabled();
    void StartWorker(void (CSelfDecryptorView::*command)());
    void RunExtractAll();
    void RunExtract();
    void WorkerEnded();

    CSelfDecryptorDlg& dialog_;
    UiHost& ui_;
    Fl_Input* destination_;
    Fl_Check_Button* overwrite_;
    StubFileTable* table_;
    struct CommandButton {
        Fl_Button* button;
        int control;
    };
    std::vector<CommandButton> buttons_;
    std::vector<int> selection_;  // handed to the worker
    std::thread worker_;
    bool closeRequested_ = false;
    Fl_Widget* focusBeforeCommand_ = nullptr;
};
