#pragma once
// The main window of Halbrin10 as FLTK draws it: menu bar, the bar of eight buttons, the
// file list and the status line, all drawn from CTessarinDlg. Every command goes to the
// model by identifier; after each one, and whenever the model changed, the window draws
// itself again from the model.
#include <FL/Fl_Double_Window.H>

#include <map>
#include <string>
#include <vector>

#include <FL/Fl_Menu_Item.H>

#include "window/tessarindlg.h"

class CTrackLookButton;
class CMyListCtrl;
class FileIconImages;
class Fl_Box;
class Fl_Menu_Bar;

class CMainWindow : public Fl_Double_Window {
public:
    CMainWindow(CTessarinDlg& model, FileIconImages& icons);
    ~CMainWindow() override;

    // Runs one command, then draws everything again; closes the window once the model
    // agrees to close.
    void RunCommand(int commandId);
    // Title, buttons, menu marks, list and status line from the model.
    void Refresh();
    // Files dropped from a file manager, as a text/uri-list.
    void DropUriList(const std::string& uriList);

    CMyListCtrl& List() { return *list_; }
    CTrackLookButton* Button(int controlId);
    const std::vector<Fl_Menu_Item>& MenuItems() const { return menuItems_; }

    int handle(int event) override;

private:
    static void OnMenuItem(Fl_Widget* bar, void* data);
    static void OnButton(Fl_Widget* button, void* data);
    static void OnCloseRequest(Fl_Widget* window, void* data);
    static void OnTick(void* data);
    static void OnDropped(void* data);
    void ShowListPopup();
    HoverTarget TargetAt(int x, int y);
    void CloseWhenAllowed();

    CTessarinDlg& model_;
    FileIconImages& icons_;
    Fl_Menu_Bar* menuBar_ = nullptr;
    std::vector<Fl_Menu_Item> menuItems_;
    std::map<int, CTrackLookButton*> buttons_;
    CMyListCtrl* list_ = nullptr;
    Fl_Box* status_ = nullptr;
    std::string title_;
    std::string statusText_;
    std::string createCaption_;
    bool closing_ = false;
    bool hovering_ = false;  // the pointer has been over the window
    HoverTarget lastTarget_ = HoverTarget::Background;
    std::vector<std::string> droppedPaths_;
};
