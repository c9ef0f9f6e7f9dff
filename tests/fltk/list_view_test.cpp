// The file lists as a person sees them: scroll bars that show and reach every row, the
// Path and Size columns, names in any script, the window's size kept between runs.
#include <FL/Fl.H>
#include <FL/fl_utf8.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <thread>

#include "main_window_fixture.h"
#include "menus.h"
#include "mylistctrl.h"
#include "platform/profile.h"
#include "run_command.h"
#include "test_files.h"
#include "tracklookbutton.h"
#include "views/fontfallback.h"
#include "window/tessarindlg.h"

namespace {

// The rectangle of a widget in its window's coordinates.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = false;
};

// Read on the UI thread; visible_r is true only when the widget and all its parents are visible,
// so a bar inside a hidden group counts as hidden.
Box BoxOf(Fl_Widget* widget) {
    Box box;
    OnUi([&] {
        box = {widget->x(), widget->y(), widget->w(), widget->h(), widget->visible_r() != 0};
    });
    return box;
}

}  // namespace

class ListViewTest : public MainWindowTest {
protected:
    // NewArchive mode with `count` small files listed.
    void ListFiles(int count) {
        EnterNewArchiveDirectly("many.enc");
        for (int i = 0; i < count; ++i) {
            // Names run from file100 upward so they share one length.
            const std::string path = Folder() / ("file" + std::to_string(100 + i) + ".txt");
            WriteFile(path, std::to_string(i));
            // Each file must add exactly one row.
            ASSERT_EQ(Model().AddFileRow(path, ""), 1);
        }
        // Refreshed once on the UI thread after all rows are in.
        OnUi([&] { Window().Refresh(); });
    }
    // Read on the UI thread, since only that thread may touch widgets.
    std::vector<int> SelectedRows() {
        std::vector<int> selected;
        OnUi([&] { selected = Model().List().SelectedRows(); });
        return selected;
    }
    // Shown means the list gives a cell rectangle for the row, the cell's centre maps back to that
    // row, and the cell's bottom lies above the horizontal bar when it is visible, so a row cut
    // off or under the bar doesn't count.
    bool RowShown(int row) {
        bool shown = false;
        OnUi([&] {
            int x = 0, y = 0, w = 0, h = 0;
            CMyListCtrl& list = Window().List();
            if (list.CellRect(row, COL_NAME, x, y, w, h)) {
                int r = -1, c = -1;
                shown = list.CellAt(x + w / 2, y + h / 2, r, c) && r == row &&
                        y + h <= list.y() + list.h() - (list.HorizontalBar()->visible() ? list.HorizontalBar()->h() : 0);
            }
        });
        return shown;
    }
};

// An archive of thousands of files (the command-line program writes them) opens whole; the
// keys reach its last row and select every row.
TEST_F(ListViewTest, AnArchiveOfThousandsOfFilesListsWholeAndTheKeysReachItsEnd) {
    constexpr int kFiles = 3000;
    const std::string source = Folder() / "thousands";
    // Names n10000 to n12999 share one length.
    for (int i = 0; i < kFiles; ++i) WriteFile(source + "/n" + std::to_string(10000 + i) + ".txt", std::to_string(i));
    const std::string archive = Folder() / "thousands.enc";
    // A non-zero exit stops the test before the window opens anything.
    ASSERT_EQ(RunCommand({std::string(SEALVANE_BIN_DIR) + "/sealvane", "create", "--algorithm", "none",
                          "--no-compress", "--passphrase-file", PassPhraseFile(), archive, source}),
              0);
    PlayPerson([&] {
        OpenAsAPerson(archive, "s3cret", kFiles);
        // Freshly opened, the last row lies below the visible area.
        EXPECT_FALSE(RowShown(kFiles - 1));
        int x = 0, y = 0;
        CellCentre(0, COL_NAME, x, y);
        // The click on the first row's name cell puts the list in focus so the keys go to it.
        ClickAt(Id(), x, y);
        Keys(Id(), {"End"});
        EXPECT_TRUE(WaitUntil([&] { return RowShown(kFiles - 1); }, 30)) << "End never showed the last row";
        EXPECT_EQ(SelectedRows(), std::vector<int>{kFiles - 1});
        Screenshot("thousands_of_rows_at_the_end");
        Keys(Id(), {"Page_Up"});
        // Page Up must move the single selection more than ten rows up from the last and keep it
        // in view.
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<int> selected = SelectedRows();
            return selected.size() == 1 && selected[0] < kFiles - 10 && RowShown(selected[0]);
        }, 30)) << "Page Up did not go a page up";
        Keys(Id(), {"Home"});
        EXPECT_TRUE(WaitUntil([&] { return RowShown(0); }, 30)) << "Home never showed the first row";
        EXPECT_EQ(SelectedRows(), std::vector<int>{0});
        Keys(Id(), {"ctrl+a"});
        // ctrl+a must select all 3000; this wait uses the default limit.
        EXPECT_TRUE(WaitUntil([&] { return SelectedRows().size() == static_cast<size_t>(kFiles); }));
    });
}

TEST_F(ListViewTest, ScrollBarsShowAndReachTheLastRowAndColumn) {
    ListFiles(40);
    PlayPerson([&] {
        CMyListCtrl& list = Window().List();
        // Forty rows overflow the list, so the vertical bar must become visible.
        ASSERT_TRUE(WaitUntil([&] { return BoxOf(list.VerticalBar()).visible; })) << "40 rows need a scroll bar";
        const Box bar = BoxOf(list.VerticalBar());
        // Drawn: arrows and a thumb, not the list's plain background over it.
        EXPECT_GT(ColoursOnScreen(Id(), bar.x, bar.y, bar.w, bar.h), 4) << "the vertical bar is not drawn";
        EXPECT_FALSE(RowShown(39));
        // The pointer on the bar's lower arrow scrolls to the last row.
        MoveTo(Id(), bar.x + bar.w / 2, bar.y + bar.h - bar.w / 2);
        Xdo({"mousedown", "1"});
        EXPECT_TRUE(WaitUntil([&] { return RowShown(39); }, 30)) << "the last row never came into view";
        Xdo({"mouseup", "1"});
        Screenshot("list_scrolled_to_the_end");

        // At the narrowest the window allows, the columns need a horizontal bar.
        Xdo({"windowsize", Id(), "300", "500"});
        ASSERT_TRUE(WaitUntil([&] { return BoxOf(list.HorizontalBar()).visible; })) << "no horizontal bar";
        const Box across = BoxOf(list.HorizontalBar());
        EXPECT_GT(ColoursOnScreen(Id(), across.x, across.y, across.w, across.h), 4)
            << "the horizontal bar is not drawn";
        Screenshot("list_narrowest");
    });
}

TEST_F(ListViewTest, WindowCarriesItsClassFitsItsButtonsAndKeepsItsLayout) {
    // The profile keeps the window's size and column widths; the second window below reads them
    // back from it.
    const plat::Profile profile(Folder() / "layout.ini");
    OnUi([&] { Window().KeepLayoutIn(profile); });
    const std::string entry = ReadFile(std::string(SEALVANE_SOURCE_DIR) + "/resources/desktop/quorvel-sealvane.desktop.in");
    int narrowest = 0;
    PlayPerson([&] {
        // The class docks group by, and the desktop entry's name for it.
        const std::string wmClass = CommandOutput({"xprop", "-id", Id(), "WM_CLASS"});
        // Both parts of WM_CLASS must match the StartupWMClass line of the desktop entry.
        EXPECT_EQ(wmClass, "WM_CLASS(STRING) = \"Halbrin10\", \"Halbrin10\"\n");
        EXPECT_NE(entry.find("\nStartupWMClass=Halbrin10\n"), std::string::npos) << entry;

        // At its narrowest every button shows whole.
        Xdo({"windowsize", Id(), "200", "400"});
        // Limited to 5 s; on failure the size hints and geometry are printed to show what held the
        // width back.
        ASSERT_TRUE(WaitUntil([&] {
            int width = 0;
            OnUi([&] { width = Window().w(); });
            return width < 840;
        }, 5)) << CommandOutput({"xprop", "-id", Id(), "WM_NORMAL_HINTS"}) << CommandOutput({"xdotool", "getwindowgeometry", Id()});
        OnUi([&] {
            narrowest = Window().w();
            for (const ButtonInfo& info : Buttons()) {
                CTrackLookButton* button = Window().Button(info.id);
                // Each button's right edge must stay at least 6 pixels inside the window.
                EXPECT_LE(button->x() + button->w(), Window().w() - 6) << info.caption << " is cut";
            }
        });
        Screenshot("narrowest_buttons");

        // A column widened by dragging its border, the window made larger, then Exit.
        Xdo({"windowsize", Id(), "900", "640"});
        // Waits for exactly 900 so the border position below is measured at the final width.
        ASSERT_TRUE(WaitUntil([&] {
            int width = 0;
            OnUi([&] { width = Window().w(); });
            return width == 900;
        }));
        int x = 0, y = 0, border = 0, top = 0;
        OnUi([&] {
            // The border between the first two column headers.
            CMyListCtrl& list = Window().List();
            // The border is the list's left edge plus its frame inset plus the name column's
            // width, one pixel in; 10 pixels below the list's top for the header.
            border = list.x() + Fl::box_dx(list.box()) + list.col_width(COL_NAME) - 1;
            top = list.y() + 10;
        });
        MoveTo(Id(), border, top);
        Xdo({"mousedown", "1"});
        // The drag moves 15 then 45 more, 60 pixels in all, with the button held.
        Xdo({"mousemove_relative", "--", "15", "0"});
        Xdo({"mousemove_relative", "--", "45", "0"});
        Xdo({"mouseup", "1"});
        ButtonCentre(ID_BUTTON_EXIT, x, y);
        ClickAt(Id(), x, y);
        // Exit closes the window; the wait ends once it is no longer shown.
        EXPECT_TRUE(WaitUntil([&] {
            bool shown = true;
            OnUi([&] { shown = Window().shown() != 0; });
            return !shown;
        }));
    });
    EXPECT_LT(narrowest, 840);
    const int widened = Window().List().col_width(COL_NAME);
    EXPECT_GE(widened, 220) << "the drag did not widen the name column";

    // The next start takes the size and the widths.
    CMainWindow again(Model(), *icons_);
    again.KeepLayoutIn(profile);
    EXPECT_EQ(again.w(), 900);
    EXPECT_EQ(again.h(), 640);
    EXPECT_EQ(again.List().col_width(COL_NAME), widened);
}

TEST_F(ListViewTest, FixedSizeDialogsOfferNoMaximise) {
    PlayPerson([&] {
        // The message box holds its caller until answered, so it runs on its own thread while the
        // person finds and closes it; join waits for it to return.
        std::thread asker([&] { host_->MessageBox("A fixed message", "Fixed", MsgButtons::Ok, MsgIcon::Information); });
        const std::string box = WaitForWindow("Fixed");
        const std::string actions = CommandOutput({"xprop", "-id", box, "_NET_WM_ALLOWED_ACTIONS"});
        // A close action shows a window manager is answering; no MAXIMIZE action at all is the
        // check that matters.
        EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << "no window manager? " << actions;
        EXPECT_EQ(actions.find("MAXIMIZE"), std::string::npos) << actions;
        Keys(box, {"Return"});
        asker.join();
    });
}

TEST_F(ListViewTest, ListIsDrawnWholeAfterTheFullArchiveMessage) {
    const std::string many = Folder() / "many";
    // Four files over the archive's row limit, so adding the folder must stop at the limit with a
    // message.
    for (int i = 0; i < MAX_ROWS_ARCHIVE + 4; ++i) WriteFile(many + "/f" + std::to_string(1000 + i) + ".txt", "x");
    EnterNewArchiveDirectly("full.enc");
    const std::string before = Folder() / "before.png", after = Folder() / "after.png";
    PlayPerson([&] {
        ClickButton(ID_BUTTON_ADD_FOLDER);
        const std::string picker = WaitForWindow("Select Folder");
        ReplaceText(picker, many);
        Keys(picker, {"Return"});
        const std::string message = WaitForWindow("Couldn't add file(s) :");
        Screenshot("full_archive_message");
        Keys(message, {"Return"});
        ASSERT_TRUE(WaitForWindowGone("Couldn't add file(s) :"));
        // Exactly the row limit is listed after the message.
        ASSERT_TRUE(WaitUntil([&] { return Rows() == MAX_ROWS_ARCHIVE; }));
        // What the screen shows once things settle (the screenshot waits for that) must be
        // what a full drawing shows.
        Screenshot("after_full_archive_message");
        Box list = BoxOf(&Window().List());
        // Crops the screen to the list's rectangle, placed from the window's screen position as
        // ColoursOnScreen does.
        auto capture = [&](const std::string& file) {
            std::string geometry = CommandOutput({"xdotool", "getwindowgeometry", "--shell", Id()});
            int left = 0, top = 0;
            std::istringstream lines(geometry);
            std::string line;
            while (std::getline(lines, line)) {
                if (line.rfind("X=", 0) == 0) left = std::stoi(line.substr(2));
                if (line.rfind("Y=", 0) == 0) top = std::stoi(line.substr(2));
            }
            const std::string crop = std::to_string(list.w) + "x" + std::to_string(list.h) + "+" +
                                     std::to_string(left + list.x) + "+" + std::to_string(top + list.y);
            return RunCommand({"import", "-window", "root", "-crop", crop, "+repage", file});
        };
        ASSERT_EQ(capture(before), 0);
        // A forced full redraw between the captures: if the settled screen already was a full
        // drawing, the two images match.
        RedrawNow(Window());
        ASSERT_EQ(capture(after), 0);
    });
    // Pixels that differ between the two.
    const std::string differing = CommandOutput({"sh", "-c", "compare -metric AE '" + before + "' '" + after + "' null: 2>&1"});
    // compare prints the count of differing pixels; exactly "0" means identical.
    EXPECT_EQ(differing, "0") << "the list was not drawn whole after the message";
}

TEST_F(ListViewTest, NamesInAnyScriptShowAsTextNotBoxes) {
    // Bold mathematical capitals: outside the suite's font, inside another installed one.
    const unsigned kLetter = 0x1D400;
    // Skipped where the sans font itself has the letter or no installed font has it, since either
    // way no fallback would show.
    if (FontHasLetter(FL_HELVETICA, kLetter) || CommandOutput({"fc-list", ":charset=1d400", "family"}).empty())
        GTEST_SKIP() << "needs a font without U+1D400 as the sans font and another with it";
    const std::string letters = "\xF0\x9D\x90\x80\xF0\x9D\x90\x81\xF0\x9D\x90\x82";  // U+1D400..U+1D402
    const std::vector<std::string> names = {letters + ".txt", "\xD0\x9F\xD1\x80\xD0\xB8.txt",
                                            "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt"};
    EnterNewArchiveDirectly("scripts.enc");
    for (const std::string& file : names) {
        WriteFile(Folder() / file, "x");
        ASSERT_EQ(Model().AddFileRow(Folder() / file, ""), 1) << file;
    }
    PlayPerson([&] { Screenshot("names_in_scripts"); });
    // What the list draws each name with: fonts that have every letter of their run.
    for (const std::string& name : names) {
        std::string joined;
        // Every letter in a run must be in that run's font, and the runs must join back to the
        // whole name.
        for (const TextRun& run : RunsWithFallback(name, FL_HELVETICA)) {
            joined += run.text;
            const char* p = run.text.data();
            const char* end = p + run.text.size();
            while (p < end) {
                int length = 1;
                const unsigned letter = fl_utf8decode(p, end, &length);
                EXPECT_TRUE(FontHasLetter(run.font, letter)) << name << ": U+" << std::hex << letter;
                // A length of zero or less would stall the loop, so at least one byte is passed.
                p += length > 0 ? length : 1;
            }
        }
        EXPECT_EQ(joined, name);
    }
}
