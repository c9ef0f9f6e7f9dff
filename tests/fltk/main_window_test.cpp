// The main window as a person uses it: pointer and keys from xdotool, the model and the
// files on disk checked after each step, a screenshot of each window shown.
#include <FL/Fl_Menu_Item.H>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "main_window_fixture.h"
#include "window_test_access.h"
#include "menus.h"
#include "mylistctrl.h"
#include "platform/files.h"
#include "run_command.h"
#include "test_files.h"
#include "tracklookbutton.h"
#include "window/tessarindlg.h"

namespace {

// Every main-menu item and button against the rule table, as the model evaluates it now.
// The window follows a change the model made by itself within its refresh tick.
void ExpectViewFollowsRules(CTessarinDlg& model, CMainWindow& window, const std::string& when) {
    // This polling check compares only enabled states; the full check with checks and radio marks
    // runs after it.
    auto follows = [&] {
        bool same = true;
        OnUi([&] {
            for (const Fl_Menu_Item& item : window.MenuItems()) {
                // Items whose CommandIdOf is 0 carry no command, so they are left out of the
                // comparison and the count.
                const int id = CommandIdOf(item);
                if (id != 0 && (item.active() != 0) != model.StateOf(id).enabled) same = false;
            }
            for (const ButtonInfo& info : Buttons())
                if ((window.Button(info.id)->active() != 0) != model.StateOf(info.id).enabled) same = false;
        });
        return same;
    };
    // The result is ignored: on a timeout, the EXPECTs below report exactly which item or button
    // differs.
    WaitUntil(follows, 5);
    OnUi([&] {
        int items = 0;
        for (const Fl_Menu_Item& item : window.MenuItems()) {
            const int id = CommandIdOf(item);
            if (id == 0) continue;
            ++items;
            const CommandState state = model.StateOf(id);
            EXPECT_EQ(item.active() != 0, state.enabled) << when << ": menu item " << id;
            // Check and radio states are optional, so they are compared only when the model
            // supplies them.
            if (state.checked) {
                EXPECT_EQ(item.value() != 0, *state.checked) << when << ": check of " << id;
            }
            if (state.radio) {
                EXPECT_EQ(item.value() != 0, *state.radio) << when << ": radio of " << id;
            }
        }
        // The number of nonzero ids in the MainMenu popups must equal the number of command items
        // found in the menu bar.
        int listed = 0;
        for (const MenuPopup& popup : MainMenu())
            for (const int id : popup.items) listed += id != 0;
        EXPECT_EQ(items, listed) << "every command of the four popups is in the menu bar";
        for (const ButtonInfo& info : Buttons())
            EXPECT_EQ(window.Button(info.id)->active() != 0, model.StateOf(info.id).enabled)
                << when << ": button " << info.caption;
    });
}

std::string FileUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || std::string("/-._~").find(static_cast<char>(c)) != std::string::npos) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

}  // namespace

TEST_F(MainWindowTest, MenusAndButtonsFollowTheRulesInEveryMode) {
    const std::string a = Folder() / "alpha.txt", b = Folder() / "beta.txt";
    WriteFile(a, "alpha");
    WriteFile(b, "beta");
    PlayPerson([&] {
        ExpectViewFollowsRules(Model(), Window(), "no archive");
        Keys(Id(), {"alt+a"});
        Screenshot("menu_archive_no_archive");
        Keys(Id(), {"Escape"});

        // New-archive mode is entered and the rows are added straight through the model, so no
        // dialog is involved.
        EnterNewArchiveDirectly("rules.enc");
        OnUi([&] {
            Model().AddFileRow(a, "");
            Model().AddFileRow(b, "");
        });
        ExpectViewFollowsRules(Model(), Window(), "new archive, nothing selected");

        int x = 0, y = 0;
        CellCentre(0, COL_NAME, x, y);
        ClickAt(Id(), x, y);
        // Selection reaches the model through the event loop, so the rules are checked only after
        // it lands.
        ASSERT_TRUE(WaitUntil([&] { return Model().List().FirstSelected() == 0; }));
        ExpectViewFollowsRules(Model(), Window(), "new archive, first row selected");
        // Options: Encrypt checked, 3DES radio-marked for the row just selected.
        Keys(Id(), {"alt+a", "Right", "Right"});
        Screenshot("menu_options_new_archive");
        Keys(Id(), {"Escape"});

        // The first selected row switched off: its algorithm items go grey.
        CellCentre(0, COL_ENCRYPT, x, y);
        // A double click with button 1 on the encrypt cell switches that row's encryption off.
        ClickAt(Id(), x, y, 1, 2);
        ASSERT_TRUE(WaitUntil([&] { return Image(0, COL_ENCRYPT) == IMAGE_OFF; }));
        ExpectViewFollowsRules(Model(), Window(), "new archive, selected row not encrypted");
        OnUi([&] {
            for (const Fl_Menu_Item& item : Window().MenuItems())
                if (CommandIdOf(item) == 32781) {
                    EXPECT_FALSE(item.active());
                }
        });

        CellCentre(1, COL_NAME, x, y);
        // A button-3 click on a row opens the row popup.
        ClickAt(Id(), x, y, 3);
        Screenshot("popup_rows_selected");
        Keys(Id(), {"Escape"});

        OnUi([&] {
            // WindowTestAccess forces OpenedArchive mode and a path without a real archive, so
            // that mode's rules can be checked without creating one.
            Model().List().SetSelected(0, false);
            WindowTestAccess::SetMode(Model(), WindowMode::OpenedArchive);
            WindowTestAccess::SetOpenedArchivePath(Model(), Folder() / "rules.enc");
            Model().SetArchiveButtons("Extract", true);
            Window().Refresh();
        });
        ExpectViewFollowsRules(Model(), Window(), "opened archive");
        OnUi([&] { EXPECT_STREQ(Window().Button(ID_BUTTON_CREATE)->label(), "Extract"); });
        CellCentre(1, COL_SIZE, x, y);
        ClickAt(Id(), x, y + 200, 3);  // below the rows: popup 0
        Screenshot("popup_no_row_selected");
        Keys(Id(), {"Escape"});
    });
}

TEST_F(MainWindowTest, ButtonsTrackThePointerAndTheStatusLineGivesHints) {
    PlayPerson([&] {
        auto frame = [&](int id) {
            CTrackLookButton::FrameState state = CTrackLookButton::Flat;
            // The frame is read on the UI thread and defaults to Flat.
            OnUi([&] { state = Window().Button(id)->Frame(); });
            return state;
        };
        int x = 0, y = 0;
        ButtonCentre(ID_BUTTON_OPEN, x, y);
        MoveTo(Id(), x, y);
        EXPECT_TRUE(WaitUntil([&] { return frame(ID_BUTTON_OPEN) == CTrackLookButton::Raised; }));
        EXPECT_TRUE(WaitUntil([&] { return StatusLine() == "Open Existing Archive"; })) << StatusLine();
        // The tooltip comes up after a moment.
        EXPECT_TRUE(WaitForTooltip()) << "no tooltip over the Open button";
        Screenshot("button_hot_with_tooltip");

        // The press is held, the pointer moved onto Exit, and only then released.
        Xdo({"mousedown", "1"});
        EXPECT_TRUE(WaitUntil([&] { return frame(ID_BUTTON_OPEN) == CTrackLookButton::Sunken; }));
        Screenshot("button_pressed");
        // Released elsewhere: the button goes flat and sends nothing.
        ButtonCentre(ID_BUTTON_EXIT, x, y);
        MoveTo(Id(), x, y);
        Xdo({"mouseup", "1"});
        EXPECT_TRUE(WaitUntil([&] { return frame(ID_BUTTON_OPEN) == CTrackLookButton::Flat; }));

        // Hints are compared exactly, so the trailing space in the Help hint counts.
        const struct {
            int id;
            const char* hint;
        } hints[] = {{ID_BUTTON_NEW, "Create New Archive"},   {ID_BUTTON_EXIT, "Close the application"},
                     {ID_BUTTON_HELP, "Display the help contents "}, {ID_BUTTON_ADD_FOLDER, "Add Folder to Archive"},
                     {ID_BUTTON_ADD_FILES, "Add Files to archive"},
                     {ID_BUTTON_CREATE, "Select New to create or Open to Open an archive"}};
        for (const auto& hint : hints) {
            ButtonCentre(hint.id, x, y);
            MoveTo(Id(), x, y);
            EXPECT_TRUE(WaitUntil([&] { return StatusLine() == hint.hint; })) << hint.hint << " / " << StatusLine();
        }
        OnUi([&] { x = Window().List().x() + 40, y = Window().List().y() + 80; });
        MoveTo(Id(), x, y);
        // Over the empty list the status line shows the row count, here "0File(s)".
        EXPECT_TRUE(WaitUntil([&] { return StatusLine() == "0File(s)"; })) << StatusLine();
        OnUi([&] {
            CTrackLookButton* last = Window().Button(ID_BUTTON_EXIT);
            // A point 30 pixels past the Exit button lies over no button, so the status line falls
            // back to HINT_NO_ARCHIVE.
            x = last->x() + last->w() + 30, y = last->y() + 10;
        });
        MoveTo(Id(), x, y);
        EXPECT_TRUE(WaitUntil([&] { return StatusLine() == HINT_NO_ARCHIVE; })) << StatusLine();
        Screenshot("no_archive");
    });
    // The mode is unchanged, so the release over Exit sent no Open command.
    EXPECT_EQ(Model().Mode(), WindowMode::NoArchive) << "a press released off the button sends nothing";
}

TEST_F(MainWindowTest, DoubleClickTogglesOptionsAndDeleteRemovesSelectedRows) {
    std::vector<std::string> paths;
    for (const char* name : {"one.txt", "two.txt", "three.txt", "four.txt"}) {
        paths.push_back(Folder() / name);
        WriteFile(paths.back(), name);
    }
    EnterNewArchiveDirectly("toggle.enc");
    // AddFileRow returns 1 for each file it adds as a row.
    for (const std::string& path : paths) ASSERT_EQ(Model().AddFileRow(path, ""), 1);
    PlayPerson([&] {
        int x = 0, y = 0;
        CellCentre(1, COL_ENCRYPT, x, y);
        ClickAt(Id(), x, y, 1, 2);
        // Switching encryption off also sets the algorithm cell to ALGORITHM_NULL, and switching
        // it back on restores ALGORITHM_3DES.
        EXPECT_TRUE(WaitUntil([&] { return Image(1, COL_ENCRYPT) == IMAGE_OFF; }));
        EXPECT_EQ(Cell(1, COL_ALGORITHM), ALGORITHM_NULL);
        ClickAt(Id(), x, y, 1, 2);
        EXPECT_TRUE(WaitUntil([&] { return Image(1, COL_ENCRYPT) == IMAGE_ON; }));
        EXPECT_EQ(Cell(1, COL_ALGORITHM), ALGORITHM_3DES);

        for (const int column : {COL_COMPRESS, COL_DELETE_ORIGINAL}) {
            const int before = Image(2, column);
            CellCentre(2, column, x, y);
            ClickAt(Id(), x, y, 1, 2);
            // The images are 0 and 1, so 1 - before is the toggled value; if before is 1, the
            // check waits for 0.
            EXPECT_TRUE(WaitUntil([&] { return Image(2, column) == 1 - before; })) << "column " << column;
        }
        // A double click elsewhere changes nothing.
        const ListRow untouched = Model().List().Row(3);
        CellCentre(3, COL_SIZE, x, y);
        ClickAt(Id(), x, y, 1, 2);
        // The wait for the selection makes sure the double click was handled before the cells are
        // compared.
        WaitUntil([&] { return Model().List().FirstSelected() == 3; });
        for (int column = 0; column < COLUMN_COUNT; ++column) {
            EXPECT_EQ(Image(3, column), untouched.cells[column].image);
            EXPECT_EQ(Cell(3, column), untouched.cells[column].text);
        }
        Screenshot("options_toggled");

        // Deleting rows 0 and 2 leaves "two.txt" and "four.txt", as checked after the script.
        ClickTwoRows(0, 2);
        ASSERT_TRUE(WaitUntil([&] { return Model().List().SelectedRows() == std::vector<int>{0, 2}; }));
        Keys(Id(), {"Delete"});
        ASSERT_TRUE(WaitUntil([&] { return Rows() == 2; }));
        Screenshot("rows_removed");
    });
    EXPECT_EQ(Cell(0, COL_NAME), "two.txt");
    EXPECT_EQ(Cell(1, COL_NAME), "four.txt");
    // Both the source paths and the companion paths follow the rows that remain.
    EXPECT_EQ(Model().SourcePaths(), (std::vector<std::string>{paths[1], paths[3]}));
    EXPECT_EQ(Model().CompanionPaths(), (std::vector<std::string>{paths[1], paths[3]}));
}

TEST_F(MainWindowTest, BusyMessageWhileAWorkerRuns) {
    std::atomic<bool> release{false};
    // The worker spins until released, keeping the model busy for the whole script.
    Model().StartWorker([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    PlayPerson([&] {
        // New pressed while the worker runs brings up the busy message instead of starting an
        // archive.
        ClickButton(ID_BUTTON_NEW);
        const std::string box = WaitForWindow(BUSY_CAPTION);
        Screenshot("busy_message");
        Keys(box, {"Return"});
        EXPECT_TRUE(WaitForWindowGone(BUSY_CAPTION));
        // The worker is released only after the box is gone, so the model stays busy while New is
        // handled.
        release = true;
    });
    Model().JoinWorker();
    EXPECT_EQ(Model().Mode(), WindowMode::NoArchive) << "New did nothing while busy";
}

TEST_F(MainWindowTest, CancelInTheProgressWindowLeavesNoArchiveAndNoWorkFiles) {
    // Enough data that compressing and encrypting it takes a while.
    const std::string big = Folder() / "big.bin";
    // 48 << 20 is 50,331,648 bytes.
    std::string data(48 << 20, '\0');
    uint32_t state = 12345;
    // A fixed seed gives the same bytes on every run, and the top byte of each state is stored.
    for (char& c : data) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    WriteFile(big, data);
    EnterNewArchiveDirectly("cancel.enc");
    ASSERT_EQ(Model().AddFileRow(big, ""), 1);
    // The tree is snapshotted before the create starts, so anything the cancel leaves behind shows
    // up as a difference.
    const std::vector<std::string> before = SnapshotTree(Folder().Path());

    PlayPerson([&] {
        ClickButton(ID_BUTTON_CREATE);
        const std::string prompt = WaitForWindow("Pass phrase");
        // The pass phrase is typed twice, with Tab moving to the second field.
        TypeText(prompt, "pw");
        Keys(prompt, {"Tab"});
        TypeText(prompt, "pw");
        Screenshot("pass_phrase_create");
        Keys(prompt, {"Return"});
        std::string progress;
        // The host's progress window is polled until it is shown and visible, and its id is then
        // taken on the UI thread.
        ASSERT_TRUE(WaitUntil([&] {
            OnUi([&] {
                Fl_Window* window = host_->ProgressWindow();
                if (window && window->shown() && window->visible()) progress = WindowId(*window);
            });
            return !progress.empty();
        }));
        Screenshot("progress_window", Drawing::Moving);
        // Escape in the progress window cancels the work, and a message box with BUSY_CAPTION
        // reports it.
        Keys(progress, {"Escape"});
        const std::string box = WaitForWindow(BUSY_CAPTION);
        Screenshot("canceled_message");
        Keys(box, {"Return"});
        EXPECT_TRUE(WaitForWindowGone(BUSY_CAPTION));
        EXPECT_TRUE(WaitUntil([&] { return !Model().IsBusy(); }));
    });
    Model().JoinWorker();
    // After the cancel, neither the archive nor any work file may remain, and the source file must
    // be unchanged.
    EXPECT_FALSE(PathExists(Folder() / "cancel.enc"));
    EXPECT_EQ(SnapshotTree(Folder().Path()), before) << "nothing left beside the archive's place";
    EXPECT_TRUE(SnapshotTree(Model().WorkFolder()).empty()) << "work files left in " << Model().WorkFolder();
    EXPECT_EQ(ReadFile(big), data) << "the original is untouched";
}

TEST_F(MainWindowTest, DropOfAFolderAndAFileWithASpace) {
    const std::string folder = Folder() / "My Folder";
    WriteFile(folder + "/x.txt", "x");
    WriteFile(folder + "/sub/y.txt", "yy");
    const std::string file = Folder() / "file with space.txt";
    WriteFile(file, "spaced");
    const std::string list = Folder() / "drop.uris";
    // The uri list is written here in the same format DropOnList produces.
    WriteFile(list, "# dropped\r\n" + FileUri(folder) + "\r\n" + FileUri(file) + "\r\n");

    PlayPerson([&] {
        int x = 0, y = 0;
        OnUi([&] { x = Window().List().x() + 100, y = Window().List().y() + 100; });
        // The drop in NoArchive mode first asks for the new archive's name.
        int dropStatus = -1;
        // The drop tool blocks until the drop is answered, yet the window first asks for a name in
        // a dialog that this thread must fill in, so the tool runs on its own thread.
        std::thread source([&] {
            dropStatus = RunCommand({std::string(SEALVANE_BIN_DIR) + "/../tests/xdnd_drop", Id(), std::to_string(x),
                                     std::to_string(y), list});
        });
        const std::string save = WaitForWindow("Save New Encrypted File As...");
        Screenshot("drop_names_new_archive");
        ReplaceText(save, Folder() / "dropped.enc");
        Keys(save, {"Return"});
        // The join comes after the dialog is answered, since the tool cannot finish before then.
        source.join();
        EXPECT_EQ(dropStatus, 0) << "the window took the drop";
        EXPECT_TRUE(WaitUntil([&] { return Rows() == 3; })) << Rows();
        Screenshot("after_drop");
    });
    std::set<std::pair<std::string, std::string>> rows;
    // A set makes the row order irrelevant; the folder's files carry their path below its parent
    // with backslashes, and the top-level file has an empty path.
    for (int row = 0; row < Rows(); ++row) rows.insert({Cell(row, COL_NAME), Cell(row, COL_PATH)});
    EXPECT_EQ(rows, (std::set<std::pair<std::string, std::string>>{
                        {"x.txt", "\\My Folder"}, {"y.txt", "\\My Folder\\sub"}, {"file with space.txt", ""}}));
    EXPECT_EQ(Model().Mode(), WindowMode::NewArchive);
    EXPECT_EQ(Model().NewArchivePath(), Folder() / "dropped.enc");
}
