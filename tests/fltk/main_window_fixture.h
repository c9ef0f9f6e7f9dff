#pragma once
// The real main window of Halbrin10 on the real views, shown on the test's display, with a
// private folder of files to work on. The person is played by PlayPerson scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fileiconimages.h"
#include "gui_person.h"
#include "halbrinhost.h"
#include "mainwindow.h"
#include "scratch_folder.h"

class CTessarinDlg;

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    CTessarinDlg& Model() { return *model_; }
    CMainWindow& Window() { return *window_; }
    const std::string& Id() const { return id_; }
    const ScratchFolder& Folder() const { return folder_; }

    // Read on the UI thread.
    int Rows();
    std::string Cell(int row, int column);
    int Image(int row, int column);
    std::string StatusLine();
    // Window coordinates of a cell's middle and a button's middle.
    void CellCentre(int row, int column, int& x, int& y);
    void ButtonCentre(int controlId, int& x, int& y);
    void ClickButton(int controlId);
    // Clicks the first row's name, then Ctrl-clicks the second's, as a person picks two rows.
    void ClickTwoRows(int first, int second);
    // Open, as a person does it: the button, the archive's path typed into the open dialog,
    // the pass phrase typed into its prompt. From a PlayPerson script.
    void OpenAsAPerson(const std::string& archive, const std::string& passPhrase, int rows);
    // An archive made by the command-line program from the given files and folders.
    std::string MakeArchiveWithCli(const std::string& name, const std::vector<std::string>& paths);
    const std::string& PassPhraseFile();
    // Drops a text/uri-list of the paths on the list, as a file manager does; from a script.
    // Returns the drop tool's status once the drop has been answered.
    int DropOnList(const std::vector<std::string>& paths);
    // New, as the logic does it, confirmed without a dialog: NewArchive mode, named file.
    void EnterNewArchiveDirectly(const std::string& name);

    ScratchFolder folder_{"svmainwin"};
    std::unique_ptr<FileIconImages> icons_;
    std::unique_ptr<HalbrinHost> host_;
    std::unique_ptr<CTessarinDlg> model_;
    std::unique_ptr<CMainWindow> window_;
    std::string id_;
    std::string passPhraseFile_;
};
