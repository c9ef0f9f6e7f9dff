// The rows of a new archive never created are dropped only after the person agrees, also
// when Escape reaches the window with a toolbar button focused.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include "main_window_fixture.h"
#include "test_files.h"
#include "tracklookbutton.h"
#include "window/losingquestions.h"
#include "window/tessarindlg.h"

// The fixture is reused unchanged under its own suite name.
class NewListQuestionTest : public MainWindowTest {};

TEST_F(NewListQuestionTest, EscapeOnAToolbarButtonAsksBeforeDroppingTheList) {
    const std::string sources = Folder() / "src";
    WriteFile(sources + "/a.txt", "first\n");
    WriteFile(sources + "/b.txt", "second\n");
    EnterNewArchiveDirectly("unsaved.enc");
    OnUi([&] {
        // Both files of the source folder become rows, which gives the two rows asserted below.
        Model().AddFolderFiles(sources, "");
        Window().Refresh();
    });
    ASSERT_EQ(Rows(), 2);

    PlayPerson([&] {
        for (const int button : {ID_BUTTON_HELP, ID_BUTTON_ADD_FILES}) {
            // Each button is focused in turn, because Escape must still reach the window's
            // question when a toolbar button has the focus.
            OnUi([&] { Window().Button(button)->take_focus(); });
            ASSERT_TRUE(WaitUntil([&] {
                bool focused = false;
                OnUi([&] { focused = Fl::focus() == Window().Button(button); });
                return focused;
            }));
            Keys(Id(), {"Escape"});
            const std::string question = WaitForWindow(DISCARD_LIST_CAPTION);
            if (button == ID_BUTTON_HELP) Screenshot("discard_list_question");
            // "n" answers No: the window stays, no close is requested, and the rows and the mode
            // are kept.
            Keys(question, {"n"});
            EXPECT_TRUE(WaitForWindowGone(DISCARD_LIST_CAPTION));
            bool shown = false;
            OnUi([&] { shown = Window().shown(); });
            EXPECT_TRUE(shown) << button;
            EXPECT_FALSE(Model().CloseRequested()) << button;
            EXPECT_EQ(Rows(), 2) << button;
            EXPECT_EQ(Model().Mode(), WindowMode::NewArchive) << button;
        }
        // Yes lets the program end.
        Keys(Id(), {"Escape"});
        const std::string question = WaitForWindow(DISCARD_LIST_CAPTION);
        Keys(question, {"y"});
        EXPECT_TRUE(WaitUntil([&] {
            bool shown = true;
            OnUi([&] { shown = Window().shown(); });
            return !shown;
        }));
    });
    EXPECT_TRUE(Model().CloseRequested());
}
