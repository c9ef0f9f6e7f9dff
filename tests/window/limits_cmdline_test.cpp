// Rows beyond what an archive holds, and the command line.
#include "window/addfiledlg.h"
#include "window_fixture.h"

namespace {

// The archive name's extension sets the row limit: 256 for .enc, and 254 for .exe. ".EXE" counts
// as an archive with 256, so that check matches lower case only.
struct LimitCase {
    const char* name;
    std::string archiveName;
    int limit;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class RowLimitTest : public WindowTest, public ::testing::WithParamInterface<LimitCase> {};

// Offers three files past the limit. The first limit files are kept in the list and in both path
// lists. One message names the three refused paths and both counts, for example 256 and 259.
TEST_P(RowLimitTest, RowsBeyondTheArchiveAreRefusedWithAMessage) {
    const LimitCase& c = GetParam();
    EnterNewArchive(c.archiveName);
    std::vector<std::string> paths;
    for (int i = 0; i < c.limit + 3; ++i) paths.push_back(MakeFile("many/f" + std::to_string(i)));
    ui_.QueueOpenPaths(paths);
    W().Execute(ID_BUTTON_ADD_FILES);

    EXPECT_EQ(W().List().RowCount(), c.limit);
    EXPECT_EQ(W().SourcePaths().size(), static_cast<size_t>(c.limit));
    EXPECT_EQ(W().CompanionPaths().size(), static_cast<size_t>(c.limit));
    const auto messages = ui_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    std::string refused;
    // Refused paths are joined by single newlines, with no leading separator.
    for (int i = c.limit; i < c.limit + 3; ++i) refused += (refused.empty() ? "" : "\n") + paths[i];
    EXPECT_EQ(messages[0].text, refused + "\n\nThe archive is full: it can hold at most " +
                                    std::to_string(c.limit) + " files; " + std::to_string(c.limit + 3) +
                                    " were given.");
    EXPECT_EQ(messages[0].caption, "Couldn't add file(s) :");

    // Still full: a dropped file is refused and said so.
    ui_.Clear();
    // A later drop into the full archive is refused with one message of its own.
    W().OnDropFiles({MakeFile("late.txt")});
    EXPECT_EQ(W().List().RowCount(), c.limit);
    EXPECT_EQ(ui_.MessageCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Archives, RowLimitTest,
                         ::testing::Values(LimitCase{"Archive", "a.enc", 256},
                                           LimitCase{"SelfDecrypting", "a.exe", 254},
                                           LimitCase{"CapitalExeIsAnArchive", "a.EXE", 256}),
                         [](const auto& test) { return std::string(test.param.name); });

// The 250 files already in the archive count against big.exe's limit of 254. Only 4 of the 6 new
// files reach the dialog, and the message's 256 is 250 plus 6.
TEST_F(WindowTest, FilesForAnOpenedArchiveCountAgainstItsRoom) {
    std::vector<std::string> listed;
    for (int i = 0; i < 250; ++i) listed.push_back("old" + std::to_string(i));
    EnterOpenedArchive(listed, "big.exe");  // 254 user files at most: room for 4
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) paths.push_back(MakeFile("new/n" + std::to_string(i)));
    ui_.QueueOpenPaths(paths);
    size_t handed = 0;
    ui_.QueueAddFileDialog([&](CAddFileDlg& dialog) {
        handed = dialog.fullPaths.size();
        return false;
    });
    W().Execute(ID_ACTION_ADD_FILES);
    EXPECT_EQ(handed, 4u);
    ASSERT_EQ(ui_.MessageCount(), 1u);
    EXPECT_EQ(ui_.MessageTexts()[0], paths[4] + "\n" + paths[5] +
                                         "\n\nThe archive is full: it can hold at most 254 files; 256 were given.");
}

// 1,271 files are offered and 256 kept, leaving 1,015 refused. The reason comes first, then the
// first ten refused paths (indices 256 to 265), then "1,005 more" (1,015 minus 10). All counts use
// comma grouping.
TEST_F(WindowTest, ManyRefusalsSayTheReasonOnceWithTheCount) {
    EnterNewArchive("many.enc");
    std::vector<std::string> paths;
    for (int i = 0; i < 1271; ++i) paths.push_back(MakeFile("many/f" + std::to_string(10000 + i)));
    ui_.QueueOpenPaths(paths);
    W().Execute(ID_BUTTON_ADD_FILES);
    EXPECT_EQ(W().List().RowCount(), 256);
    ASSERT_EQ(ui_.MessageCount(), 1u);
    std::string shown;
    for (int i = 256; i < 266; ++i) shown += "\n" + paths[i];
    EXPECT_EQ(ui_.MessageTexts()[0], "The archive is full: it can hold at most 256 files; 1,271 were given.\n"
                                     "1,015 files were refused, among them:" +
                                         shown + "\nand 1,005 more.");
}

// A single argument ending in .ENC opens it as an archive without any dialog, and
// ProcessCommandLine returns true. The title is the base title with the file name appended
// directly.
TEST_F(WindowTest, CommandLineWithOneEncArgumentOpensThatArchive) {
    const std::vector<std::string> arguments = {"/somewhere/Old Letters.ENC"};
    EXPECT_TRUE(W().ProcessCommandLine(arguments));
    EXPECT_EQ(W().OpenedArchivePath(), arguments[0]);
    EXPECT_EQ(W().Title(), "Quorvel Sealvane1.0-BetaOld Letters.ENC");
    EXPECT_TRUE(ui_.FileDialogs().empty());
    EXPECT_EQ(W().List().RowCount(), 0);
}

// With no arguments the call returns false, and the title keeps its base form.
TEST_F(WindowTest, CommandLineWithoutArgumentsDoesNothing) {
    EXPECT_FALSE(W().ProcessCommandLine({}));
    EXPECT_TRUE(ui_.FileDialogs().empty());
    EXPECT_EQ(W().Title(), "Quorvel Sealvane1.0-Beta");
}

// Arguments are joined to the test folder. confirmName says whether the name prompt is answered;
// rows lists the expected names in order.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;  // relative to the test folder
    bool confirmName;
    std::vector<std::string> rows;
};
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public WindowTest, public ::testing::WithParamInterface<CommandLineCase> {};

// Anything but a single .enc argument builds a new archive after one name prompt, and the call
// returns false. Two .enc files are listed rather than opened. A folder contributes its files, and
// a missing path is skipped.
TEST_P(CommandLineTest, OtherArgumentsGoIntoANewArchive) {
    const CommandLineCase& c = GetParam();
    MakeFile("one.enc");
    MakeFile("two.enc");
    MakeFile("prog.exe");
    MakeFile("dir/inner.txt");
    std::vector<std::string> arguments;
    for (const auto& argument : c.arguments) arguments.push_back(folder_ + argument);
    ui_.QueueSavePath(c.confirmName ? folder_ + "made.enc" : "");

    EXPECT_FALSE(W().ProcessCommandLine(arguments));

    ASSERT_EQ(ui_.FileDialogs().size(), 1u);  // the name prompt, no Add Files
    EXPECT_EQ(ui_.FileDialogs()[0].title, "Save New Encrypted File As...");
    EXPECT_EQ(W().Mode(), c.confirmName ? WindowMode::NewArchive : WindowMode::NoArchive);
    EXPECT_EQ(Names(), c.rows);
    EXPECT_EQ(W().SourcePaths().size(), c.rows.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(CommandLineCase{"TwoEncFiles", {"one.enc", "two.enc"}, true, {"one.enc", "two.enc"}},
                      CommandLineCase{"OneExe", {"prog.exe"}, true, {"prog.exe"}},
                      CommandLineCase{"FileAndFolder", {"one.enc", "dir", "missing"}, true,
                                      {"one.enc", "inner.txt"}},
                      CommandLineCase{"NamePromptCancelled", {"one.enc", "dir"}, false, {}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
