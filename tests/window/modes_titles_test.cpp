// Modes, titles, buttons and status hints.
#include "window_fixture.h"

namespace {

TEST_F(WindowTest, TitleAndButtonsThroughNewAndClose) {
    // The title at start-up, after New and after Close are three different texts. Only the one
    // after New names the archive.
    EXPECT_EQ(W().Title(), "Quorvel Sealvane1.0-Beta");
    EXPECT_EQ(W().StatusText(), "Select New to create or Open to Open an archive");
    EXPECT_FALSE(W().ArchiveButtonsEnabled());

    // The queued path answers the save dialog that New opens.
    ui_.QueueSavePath(folder_ + "Secret Plans.enc");
    W().Execute(ID_BUTTON_NEW);
    EXPECT_EQ(W().Mode(), WindowMode::NewArchive);
    EXPECT_EQ(W().Title(), "Quorvel Sealvane 1.0 - Secret Plans.enc");
    // NewArchivePath keeps the full path, while the title shows only the file name.
    EXPECT_EQ(W().NewArchivePath(), folder_ + "Secret Plans.enc");
    EXPECT_TRUE(W().ArchiveButtonsEnabled());
    EXPECT_EQ(W().CreateButtonCaption(), "Create");

    const auto dialogs = ui_.FileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);  // the save dialog, then Add Files as the follow-up
    // The save dialog offers .enc and .exe, defaults to the "enc" extension and the name
    // "untitled", and asks before overwriting.
    EXPECT_EQ(dialogs[0].title, "Save New Encrypted File As...");
    EXPECT_EQ(dialogs[0].filter, "Encrypted Files ( *.enc ) | *.enc|Executables( *.exe ) | *.exe|");
    EXPECT_EQ(dialogs[0].defaultExtension, "enc");
    EXPECT_EQ(dialogs[0].initialName, "untitled");
    EXPECT_TRUE(dialogs[0].askBeforeOverwrite);
    EXPECT_EQ(dialogs[1].title, "Add Files..");

    // Close returns to no archive and disables the archive buttons. The create button caption
    // stays "Create".
    W().Execute(ID_ARCHIVE_CLOSE);
    EXPECT_EQ(W().Mode(), WindowMode::NoArchive);
    EXPECT_EQ(W().Title(), "Quorvel Sealvane 1.0Beta");
    EXPECT_FALSE(W().ArchiveButtonsEnabled());
    EXPECT_EQ(W().CreateButtonCaption(), "Create");
}

// A New answered Yes on the discard question but cancelled at the save dialog changes nothing.
// OnNew returns false, and mode, title and rows are kept.
TEST_F(WindowTest, CancelledNewChangesNothing) {
    EnterNewArchive("first.enc");
    AddRows({"a"});
    ui_.QueueAnswer(MsgAnswer::Yes);  // the list of first.enc may go
    ui_.QueueSavePath("");
    EXPECT_FALSE(W().OnNew(true));
    // The queued Yes was consumed, so the discard question comes before the save dialog.
    EXPECT_EQ(ui_.PendingAnswers(), 0u);
    EXPECT_EQ(W().Mode(), WindowMode::NewArchive);
    EXPECT_EQ(W().Title(), "Quorvel Sealvane 1.0 - first.enc");
    EXPECT_EQ(W().List().RowCount(), 1);
    // Two dialogs means only the fixture's New and its Add Files were recorded.
    EXPECT_EQ(ui_.FileDialogs().size(), 2u);  // no Add Files after a cancelled New
}

// After Yes, a New to second.exe empties the rows and both path lists. A path ending in .exe is
// kept as the new archive path.
TEST_F(WindowTest, NewEmptiesTheListOfTheArchiveBefore) {
    EnterNewArchive("first.enc");
    AddRows({"a", "b"});
    ui_.QueueAnswer(MsgAnswer::Yes);  // the list of first.enc may go
    EnterNewArchive("second.exe");
    EXPECT_EQ(ui_.PendingAnswers(), 0u);
    EXPECT_EQ(W().List().RowCount(), 0);
    EXPECT_TRUE(W().SourcePaths().empty());
    EXPECT_TRUE(W().CompanionPaths().empty());
    EXPECT_EQ(W().NewArchivePath(), folder_ + "second.exe");
}

// ResetWindow clears the rows, the busy flag and the title, but keeps the engine's pass phrase and
// the new archive path.
TEST_F(WindowTest, ResetWindowKeepsPassPhraseAndPaths) {
    EnterNewArchive();
    AddRows({"a"});
    W().Engine().SetPassPhrase("kept");
    W().BusyFlag().store(1);
    W().ResetWindow();
    EXPECT_EQ(W().Engine().PassPhrase(), "kept");
    EXPECT_EQ(W().NewArchivePath(), folder_ + "new.enc");
    EXPECT_EQ(W().BusyFlag().load(), 0);
    EXPECT_EQ(W().List().RowCount(), 0);
    EXPECT_EQ(W().Title(), "Quorvel Sealvane 1.0Beta");
}

// One hover scenario: the window mode, the target under the mouse, and the status text expected.
struct HintCase {
    const char* name;
    WindowMode mode;
    HoverTarget target;
    std::string hint;
};
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class HintTest : public WindowTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(HintTest, StatusLineNamesWhatTheMouseIsOver) {
    const HintCase& c = GetParam();
    // The archive name in the hints comes from the path entered: "plans.enc" for a new archive,
    // "stored.exe" for an opened one.
    if (c.mode == WindowMode::NewArchive) EnterNewArchive("plans.enc");
    if (c.mode == WindowMode::OpenedArchive) EnterOpenedArchive({"x", "y"}, "stored.exe");
    W().OnMouseOver(c.target);
    EXPECT_EQ(W().StatusText(), c.hint);
}

// This text is also the hint when no other applies, including the Other target with an archive
// open.
const char kNoArchiveHint[] = "Select New to create or Open to Open an archive";

// The New, Open, Exit, Help, Add Folder and Add Files hints do not depend on the mode, while the
// background, Create and Remove hints do. The list hint is the row count followed directly by
// "File(s)".
INSTANTIATE_TEST_SUITE_P(
    Table, HintTest,
    ::testing::Values(
        HintCase{"BackgroundNone", WindowMode::NoArchive, HoverTarget::Background, kNoArchiveHint},
        HintCase{"BackgroundNew", WindowMode::NewArchive, HoverTarget::Background,
                 "plans.enc wouldn't be Created unless you click the Create Button "},
        HintCase{"BackgroundOpened", WindowMode::OpenedArchive, HoverTarget::Background,
                 "Click Extract to extract files from stored.exe"},
        HintCase{"New", WindowMode::OpenedArchive, HoverTarget::NewButton, "Create New Archive"},
        HintCase{"Open", WindowMode::NoArchive, HoverTarget::OpenButton, "Open Existing Archive"},
        HintCase{"Exit", WindowMode::NewArchive, HoverTarget::ExitButton, "Close the application"},
        HintCase{"Help", WindowMode::NoArchive, HoverTarget::HelpButton, "Display the help contents "},
        HintCase{"AddFolder", WindowMode::NoArchive, HoverTarget::AddFolderButton, "Add Folder to Archive"},
        HintCase{"AddFiles", WindowMode::NewArchive, HoverTarget::AddFilesButton, "Add Files to archive"},
        HintCase{"CreateNew", WindowMode::NewArchive, HoverTarget::CreateButton, "Create plans.enc"},
        HintCase{"CreateOpened", WindowMode::OpenedArchive, HoverTarget::CreateButton, "Extract stored.exe"},
        HintCase{"CreateNone", WindowMode::NoArchive, HoverTarget::CreateButton, kNoArchiveHint},
        HintCase{"RemoveNew", WindowMode::NewArchive, HoverTarget::RemoveButton, "Remove file(s) from the list"},
        HintCase{"RemoveOpened", WindowMode::OpenedArchive, HoverTarget::RemoveButton,
                 "Remove file(s) from stored.exe"},
        HintCase{"RemoveNone", WindowMode::NoArchive, HoverTarget::RemoveButton, kNoArchiveHint},
        HintCase{"List", WindowMode::OpenedArchive, HoverTarget::FileList, "2File(s)"},
        HintCase{"Other", WindowMode::OpenedArchive, HoverTarget::Other, kNoArchiveHint}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(WindowTest, ListHintCountsTwelveRows) {
    EnterNewArchive();
    // Twelve rows, added one call at a time, give "12File(s)" with no space.
    for (int i = 0; i < 12; ++i) AddRows({"f" + std::to_string(i)});
    W().OnMouseOver(HoverTarget::FileList);
    EXPECT_EQ(W().StatusText(), "12File(s)");
}

TEST(ButtonTooltips, AsTheWindowShowsThem) {
    std::vector<std::pair<int, std::string>> tips;
    // Buttons are compared as id and tooltip pairs, so their order counts as well as their texts.
    for (const auto& button : Buttons()) tips.emplace_back(button.id, button.tooltip);
    const std::vector<std::pair<int, std::string>> expected = {
        {ID_BUTTON_NEW, "Create a new Archive"}, {ID_BUTTON_OPEN, "Open a existing Archive"},
        {ID_BUTTON_ADD_FILES, "To add files"}, {ID_BUTTON_ADD_FOLDER, "To add Folders"},
        {ID_BUTTON_REMOVE, "To remove the selected file(s) from the list"},
        {ID_BUTTON_CREATE, "To create an archive"},
        {ID_BUTTON_HELP, "Display the Help Contents"}, {ID_BUTTON_EXIT, "Quit the Application"}};
    EXPECT_EQ(tips, expected);
}

// The Name, Size and Path headers carry 11, 6 and 33 trailing spaces, which the comparisons keep.
// "Delete Original" has none.
TEST(ColumnHeaders, KeepTheirTrailingSpaces) {
    EXPECT_EQ(std::string(COLUMN_HEADERS[COL_NAME]), "File Name" + std::string(11, ' '));
    EXPECT_EQ(std::string(COLUMN_HEADERS[COL_SIZE]), "Size" + std::string(6, ' '));
    EXPECT_EQ(std::string(COLUMN_HEADERS[COL_PATH]), "Path" + std::string(33, ' '));
    EXPECT_STREQ(COLUMN_HEADERS[COL_DELETE_ORIGINAL], "Delete Original");
}

}  // namespace
