// The folder picker's name rules, folder creation and its questions, without a display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/files.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "test_files.h"
#include "views/foldernames.h"

namespace {

TEST(FolderNames, NamesFollowTheEdgeAndCharacterRules) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"docs", true},        {"my docs", true},     {"a.b", true},       {"x", true},
        {"", false},           {" lead", false},      {"trail ", false},   {"\tTab", false},
        {"tab\t", false},      {".hidden", false},    {"end.", false},     {"..", false},
        {"a*b", false},        {"a?b", false},        {"a\"b", false},     {"a:b", false},
        {"a<b", false},        {"a>b", false},        {"a|b", false},      {"a\\b", false},
        {"a/b", false},        {"mid dot.x y", true}, {"ünïcode", true},
    };
    // The name is printed in quotes so that leading and trailing blanks show in a failure message.
    for (const Case& c : cases) EXPECT_EQ(IsValidFolderName(c.name), c.valid) << '"' << c.name << '"';
}

TEST(FolderNames, CheckOnlyJudgesTheWholePathAndCreatesNothing) {
    ScratchFolder scratch;
    const std::string base = scratch.Path() + "check";
    // Only absolute paths whose every component passes the name rules are accepted. A lone "/"
    // passes; drive paths, "." and ".." components, and empty components fail.
    struct Case {
        std::string path;
        int expected;
    } cases[] = {
        {"/", FOLDER_PATH_OK},
        {base + "/new/sub", FOLDER_PATH_OK},
        {base + "/my docs", FOLDER_PATH_OK},
        {"", FOLDER_PATH_INVALID},
        {"docs", FOLDER_PATH_INVALID},                  // relative
        {"./docs", FOLDER_PATH_INVALID},
        {"//server/share", FOLDER_PATH_INVALID},        // empty first component
        {base + "/new/", FOLDER_PATH_INVALID},          // trailing separator
        {base + "//new", FOLDER_PATH_INVALID},          // empty component
        {base + "/new./x", FOLDER_PATH_INVALID},        // component ends in a dot
        {base + "/ new", FOLDER_PATH_INVALID},          // component starts with a space
        {base + "/a*b", FOLDER_PATH_INVALID},
        {base + "/what?", FOLDER_PATH_INVALID},
        {base + "/../etc", FOLDER_PATH_INVALID},
        {"C:\\temp", FOLDER_PATH_INVALID},
    };
    // A second argument of true only checks. The final expectation shows that nothing was created,
    // even for the valid paths below base.
    for (const Case& c : cases) EXPECT_EQ(CheckOrCreatePath(c.path, true), c.expected) << c.path;
    EXPECT_FALSE(PathExists(base));
}

TEST(FolderNames, CreateModeMakesEveryLevelAndKeepsThemWhenALevelFails) {
    ScratchFolder scratch;
    const std::string deep = scratch.Path() + "one/two/three";
    // A second argument of false asks for creation, and all three missing levels are made in one
    // call.
    EXPECT_EQ(CheckOrCreatePath(deep, false), FOLDER_PATH_OK);
    EXPECT_TRUE(plat::FolderExists(deep));

    // A file where a folder should go: the levels before it stay, the rest is refused.
    ASSERT_TRUE(WriteFile(scratch.Path() + "made/blocker", "x"));
    const std::string blocked = scratch.Path() + "made/blocker/sub";
    // The file at made/blocker stops the next level from being made, while made, which WriteFile
    // created, stays.
    EXPECT_EQ(CheckOrCreatePath(blocked, false), FOLDER_PATH_NOT_CREATED);
    EXPECT_TRUE(plat::FolderExists(scratch.Path() + "made"));
    EXPECT_FALSE(PathExists(blocked));

    // The invalid component is found before anything is made.
    EXPECT_EQ(CheckOrCreatePath(scratch.Path() + "fresh/bad*name", false), FOLDER_PATH_INVALID);
    // fresh would be the first level made, so its absence shows that the whole path is checked
    // before any folder is created.
    EXPECT_FALSE(PathExists(scratch.Path() + "fresh"));
}

TEST(ConfirmAndCreateFolder, AsksTellsAndCreatesAsThePersonAnswers) {
    ScratchFolder scratch;
    const std::string existing = scratch.Path() + "there";
    ASSERT_TRUE(plat::CreateFolderTree(existing));
    const std::string missing = scratch.Path() + "new/sub";

    {  // An existing folder is taken without a word.
        ScriptedUiHost ui;
        // A result of 0 means the folder is ready; -1 means the person declined.
        EXPECT_EQ(ConfirmAndCreateFolder(existing, ui), 0);
        EXPECT_EQ(ui.MessageCount(), 0u);
    }
    {  // A missing one: one question; No leaves it missing.
        ScriptedUiHost ui;
        ui.QueueAnswer(MsgAnswer::No);
        EXPECT_EQ(ConfirmAndCreateFolder(missing, ui), -1);
        EXPECT_FALSE(PathExists(scratch.Path() + "new"));
        ASSERT_EQ(ui.MessageCount(), 1u);
        const RecordedMessage m = ui.Messages()[0];
        EXPECT_EQ(m.text, "The folder:\n\n" + missing +
                              "\n\ndoes not exist. Do you want the folder to be created?");
        EXPECT_EQ(m.buttons, MsgButtons::YesNo);
        EXPECT_EQ(m.icon, MsgIcon::Question);
    }
    {  // Yes creates both levels with that one question.
        ScriptedUiHost ui;
        ui.QueueAnswer(MsgAnswer::Yes);
        EXPECT_EQ(ConfirmAndCreateFolder(missing, ui), 0);
        EXPECT_TRUE(plat::FolderExists(missing));
        EXPECT_EQ(ui.MessageCount(), 1u);
        // The single queued Yes covered the single question, so no answer was missing.
        EXPECT_FALSE(ui.RanOutOfAnswers());
    }
    {  // Invalid paths are reported as such, and nothing is asked.
        // A relative path, a trailing separator and a '?' each fail the name check.
        for (const std::string& bad : {std::string("docs"), scratch.Path() + "x/", scratch.Path() + "a?b"}) {
            ScriptedUiHost ui;
            EXPECT_EQ(ConfirmAndCreateFolder(bad, ui), FOLDER_PATH_INVALID) << bad;
            // The only message is the OK-only notice, which ScriptedUiHost answers without taking
            // from its queue.
            ASSERT_EQ(ui.MessageCount(), 1u);
            const RecordedMessage m = ui.Messages()[0];
            EXPECT_EQ(m.text, "The folder:\n\n" + bad + "\n\nis invalid. Please reenter.");
            EXPECT_EQ(m.buttons, MsgButtons::Ok);
            EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        }
    }
    {  // A folder that cannot be made is reported after the Yes.
        ASSERT_TRUE(WriteFile(scratch.Path() + "file", "x"));
        const std::string impossible = scratch.Path() + "file/inside";
        ScriptedUiHost ui;
        ui.QueueAnswer(MsgAnswer::Yes);
        // The Yes is taken, then creation fails beneath a file, so a second, OK-only message
        // follows the question.
        EXPECT_EQ(ConfirmAndCreateFolder(impossible, ui), FOLDER_PATH_NOT_CREATED);
        ASSERT_EQ(ui.MessageCount(), 2u);
        EXPECT_EQ(ui.Messages()[1].text,
                  "The folder:\n\n" + impossible + "\n\ncan not be created. Please double check.");
        EXPECT_EQ(ui.Messages()[1].icon, MsgIcon::Exclamation);
    }
}

TEST(ConfirmAndCreateFolder, AFileInThePlaceOfTheFolderIsNeverTakenForIt) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteFile(scratch.Path() + "plain", "x"));
    ScriptedUiHost ui;
    ui.QueueAnswer(MsgAnswer::Yes);
    // Any non-zero result passes; the content check below shows the file was left as it was.
    EXPECT_NE(ConfirmAndCreateFolder(scratch.Path() + "plain", ui), 0);
    EXPECT_EQ(ReadFile(scratch.Path() + "plain"), "x");
}

}  // namespace
