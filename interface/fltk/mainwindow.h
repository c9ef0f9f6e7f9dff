#pragma once
// The main window of Halbrin10 as FLTK draws it: menu bar, the bar of eight buttons, the
// file list and the status line, all drawn from CTessarinDlg. Every command goes to the
// model by identifier; after each one, and whenever the model changed, the window draws
// itself again from the model.
#include <FL/Fl_Double_Window.H>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl_Menu_Item.H>

#include "platform/profile.h"
#include "window/tessarindlg.h"

// The program's window class (WM_CLASS), by which docks and task bars group its windows;
// the desktop entry's StartupWMClass names the same.
constexpr char PROGRAM_CLASS[] = "Halbrin10";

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

    // Takes the window size and column widths kept in the profile, and keeps them there
    // when the window closes.
    void KeepLayoutIn(const plat::Profile& profile);
    void SaveLayout();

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
    std::unique_ptr<plat::Profile> layoutProfile_;
};
