#pragma once
// CPathDialog: the folder picker both programs use. A prompt line, an edit box that
// follows the tree's selection and can be typed into, a tree of folders from "/", OK
// (disabled while the edit box is empty; a missing folder may be created after a
// question) and Cancel.
#include <deque>
#include <string>

#include "views/dialogwindow.h"

class Fl_Button;
class Fl_Input;
class Fl_Tree;
class Fl_Tree_Item;
class UiHost;

class CPathDialog : public DialogWindow {
public:
    // `ui` answers the questions ConfirmAndCreateFolder asks. An empty initialFolder
    // selects the process's current folder.
    CPathDialog(const std::string& caption, const std::string& prompt, const std::string& initialFolder,
                UiHost& ui);
    ~CPathDialog() override;

    // 1 when a folder was confirmed (it exists), -1 otherwise.
    int DoModal();
    std::string GetPathName() const { return path_; }

private:
    static void TreeChanged(Fl_Widget*, void* dialog);
    static void EditChanged(Fl_Widget*, void* dialog);
    static void OkPressed(Fl_Widget*, void* dialog);
    static void CancelPressed(Fl_Widget*, void* dialog);

    Fl_Tree_Item* AddFolderItem(Fl_Tree_Item* parent, const std::string& name, const std::string& path);
    void FillChildren(Fl_Tree_Item* item);
    void SelectFolder(const std::string& path);
    void SetEditText(const std::string& text);
    void UpdateOk();

    UiHost& ui_;
    std::string prompt_;
    std::string path_;
    std::deque<std::string> itemPaths_;  // user data of the tree items
    Fl_Input* edit_;
    Fl_Tree* tree_;
    Fl_Button* ok_;
};
