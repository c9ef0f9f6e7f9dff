/*
 * Tests CTipModel, which reads tips from a line-based file and shows them in a cycle, keeping the
 * byte position and the file's creation stamp in a plat::Profile so that the next showing
 * continues after the last tip seen. The fixture gives each test a scratch tips file, a profile
 * and a scripted UI host. Each Open makes a new model as a new dialog would, and a stamp that
 * differs from the file's sends the model back to the top.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "extras/tipmodel.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "test_files.h"

namespace {

class TipModelTest : public ::testing::Test {
protected:
    std::string TipsPath() const { return scratch / TIPS_FILE_NAME; }
    std::unique_ptr<CTipModel> Open() {
        return std::make_unique<CTipModel>(profile, TipsPath(), ui);
    }
    // The tips shown by one showing: the first, then `more` presses of Next Tip.
    std::vector<std::string> Showing(int more) {
        // A new model per call stands for a new showing, so consecutive calls test what the
        // profile carries from one to the next.
        auto model = Open();
        std::vector<std::string> shown{model->TipText()};
        for (int i = 0; i < more; ++i) {
            model->NextTip();
            shown.push_back(model->TipText());
        }
        return shown;
    }

    ScratchFolder scratch;
    // The profile lives in the fixture and outlasts every model, so what one model stores is what
    // the next one reads.
    plat::Profile profile{scratch / "Halbrin10.ini"};
    ScriptedUiHost ui;
};

// A line is skipped when it is empty, holds only a line end, or starts with ';', a space or a tab;
// '#' marks no comment here.
TEST(TipLines, SkippedLinesFollowTheLineFormat) {
    const std::pair<const char*, bool> cases[] = {
        {"A tip.\n", false}, {"A tip without line end", false}, {"x", false},
        {"; a comment\n", true}, {" indented\n", true}, {"\tindented\n", true},
        {"\n", true}, {"\r\n", true}, {"", true}, {"#not a comment\n", false},
    };
    for (const auto& [line, skipped] : cases) EXPECT_EQ(IsSkippedTipLine(line), skipped) << line;
}

TEST_F(TipModelTest, CommentsAndBlankLinesAreSkippedAndTheFileIsReadInACycle) {
    ASSERT_TRUE(WriteFile(TipsPath(), "; tips of the day\n\nFirst tip.\n   indented note\nSecond tip.\n\n"));
    // The third press wraps from the end of the file back to the first tip; the comment, blank and
    // indented lines never appear.
    EXPECT_EQ(Showing(3), (std::vector<std::string>{"First tip.\n", "Second tip.\n", "First tip.\n",
                                                    "Second tip.\n"}));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(TipModelTest, EachShowingContinuesWhereTheLastStopped) {
    ASSERT_TRUE(WriteFile(TipsPath(), "One\nTwo\nThree\n"));
    EXPECT_EQ(Showing(0), std::vector<std::string>{"One\n"});
    // The stored position is the byte offset just past the tip shown: "One\n" is 4 bytes, so the
    // next showing starts at "Two".
    EXPECT_EQ(profile.GetInt(TIP_SECTION, TIP_VALUE_FILEPOS, -1), 4);
    EXPECT_EQ(Showing(1), (std::vector<std::string>{"Two\n", "Three\n"}));
    // After "Three\n" the offset is 14, the end of the file, which leads back to the first tip.
    EXPECT_EQ(Showing(0), std::vector<std::string>{"One\n"});  // wrapped to the top
    // Editing the file in place keeps its creation time, so the position stays.
    ASSERT_TRUE(WriteFile(TipsPath(), "Uno\nDos\nTres\n"));
    // "Uno\n" is also 4 bytes, so offset 4 now points at "Dos\n": the position is a byte offset,
    // not a tip number, and it holds because the stamp still matches.
    EXPECT_EQ(Showing(0), std::vector<std::string>{"Dos\n"});
}

TEST_F(TipModelTest, AnotherTipsFileStartsAtTheTop) {
    ASSERT_TRUE(WriteFile(TipsPath(), "One\nTwo\nThree\n"));
    // As left by a tips file with another creation time.
    profile.SetInt(TIP_SECTION, TIP_VALUE_FILEPOS, 8);
    profile.SetString(TIP_SECTION, TIP_VALUE_TIMESTAMP, "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(Showing(0), std::vector<std::string>{"One\n"});
    // Starting over stores the file's current stamp, which the next showing compares against.
    EXPECT_EQ(profile.GetString(TIP_SECTION, TIP_VALUE_TIMESTAMP), FileCreationStamp(TipsPath()));
    EXPECT_NE(FileCreationStamp(TipsPath()), "");
    // The same stamp keeps the stored position.
    profile.SetInt(TIP_SECTION, TIP_VALUE_FILEPOS, 8);
    EXPECT_EQ(Showing(0), std::vector<std::string>{"Three\n"});
}

TEST_F(TipModelTest, StoredPositionsOutsideTheFileLeadToTheFirstTip) {
    ASSERT_TRUE(WriteFile(TipsPath(), ";c\nOne\nTwo\n"));
    Showing(0);  // stores the stamp
    // An offset past the end of the file or a negative one leads to the first tip, not to an error
    // message.
    for (const int position : {1000000, -5}) {
        profile.SetInt(TIP_SECTION, TIP_VALUE_FILEPOS, position);
        EXPECT_EQ(Showing(0), std::vector<std::string>{"One\n"}) << position;
    }
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(TipModelTest, AMissingFileSaysSoAndStoresNoPosition) {
    auto model = Open();
    // Without a file the model shows TIPS_FILE_MISSING and cannot move on; the reset below
    // destroys the model before the profile is checked, so nothing stored on closing is missed.
    EXPECT_EQ(model->TipText(), TIPS_FILE_MISSING);
    EXPECT_FALSE(model->CanShowNext());
    model->NextTip();
    EXPECT_EQ(model->TipText(), TIPS_FILE_MISSING);
    model.reset();
    EXPECT_EQ(profile.GetString(TIP_SECTION, TIP_VALUE_FILEPOS, "none"), "none");
}

TEST_F(TipModelTest, AFileWithoutTipsStopsAfterOnePass) {
    // An empty file and one holding only skipped lines both end in the trouble text after one pass
    // instead of searching forever.
    for (const char* text : {"", "; only a comment\n\n  indented\n"}) {
        ASSERT_TRUE(WriteFile(TipsPath(), text));
        auto model = Open();
        EXPECT_EQ(model->TipText(), TIPS_FILE_TROUBLE) << '"' << text << '"';
        EXPECT_FALSE(model->CanShowNext());
    }
}

TEST_F(TipModelTest, LongLinesAreReadInPiecesOf999Characters) {
    // Lines are read in pieces of at most 999 characters: the 1499-character line gives 999 'a's,
    // then 500 'b's with the line end; the next line's second piece starts with two spaces, so it
    // is skipped as indented and "Short" follows.
    const std::string longLine = std::string(999, 'a') + std::string(500, 'b') + "\n";
    const std::string indentedTail = std::string(999, 'c') + "  tail\n";
    ASSERT_TRUE(WriteFile(TipsPath(), longLine + indentedTail + "Short\n"));
    EXPECT_EQ(Showing(3), (std::vector<std::string>{std::string(999, 'a'), std::string(500, 'b') + "\n",
                                                    std::string(999, 'c'), "Short\n"}));
}

TEST_F(TipModelTest, ShowAtStartUpFollowsTheProfileAndCloseStoresIt) {
    ASSERT_TRUE(WriteFile(TipsPath(), "One\n"));
    // A StartUp value of 1 means the tips are not shown at start-up; no value or 0 means they are.
    EXPECT_TRUE(Open()->showAtStartUp);  // no value: shown
    profile.SetInt(TIP_SECTION, TIP_VALUE_STARTUP, 1);
    EXPECT_FALSE(Open()->showAtStartUp);
    profile.SetInt(TIP_SECTION, TIP_VALUE_STARTUP, 0);

    {  // cleared check box, Close
        // StoreStartUpChoice writes 1 for a cleared box and 0 for a ticked one, as the checks
        // below show.
        auto model = Open();
        model->showAtStartUp = false;
        model->StoreStartUpChoice();
    }
    EXPECT_EQ(profile.GetInt(TIP_SECTION, TIP_VALUE_STARTUP, -1), 1);
    EXPECT_FALSE(Open()->showAtStartUp);
    {  // ticked again, Escape: nothing is stored
        // Destroying the model without StoreStartUpChoice leaves the stored 1 in place.
        auto model = Open();
        model->showAtStartUp = true;
    }
    EXPECT_EQ(profile.GetInt(TIP_SECTION, TIP_VALUE_STARTUP, -1), 1);
    {
        auto model = Open();
        model->showAtStartUp = true;
        model->StoreStartUpChoice();
    }
    EXPECT_EQ(profile.GetInt(TIP_SECTION, TIP_VALUE_STARTUP, -1), 0);
}

TEST_F(TipModelTest, ADamagedProfileGivesTheDefaults) {
    ASSERT_TRUE(WriteFile(TipsPath(), "One\nTwo\n"));
    // "yes" for StartUp and control bytes for FilePos are not numbers, so the defaults apply, and
    // the cut-off last line must not keep the model from reading the tips.
    ASSERT_TRUE(WriteFile(profile.Path(), "[Tip]\nStartUp=yes\nFilePos=\x01\x02\nTime"));
    auto model = Open();
    EXPECT_TRUE(model->showAtStartUp);
    EXPECT_EQ(model->TipText(), "One\n");
}

}  // namespace
