// Rows, duplicates, option toggles and the path lists kept in step with the rows.
#include "operations/pathrows.h"
#include "window/addfiledlg.h"
#include "window_fixture.h"

namespace {

// AddFileRow returns how many rows it added. The file's contents "eleven byte" are 11 characters,
// so the size cell reads "11". The path column keeps "\\docs" exactly as passed in.
TEST_F(WindowTest, NewRowReadsDefaultOptionsAndKeepsBothPaths) {
    EnterNewArchive();
    const std::string path = MakeFile("docs/report.txt", "eleven byte");
    ASSERT_EQ(W().AddFileRow(path, "\\docs"), 1);

    ASSERT_EQ(W().List().RowCount(), 1);
    EXPECT_EQ(Cell(0, COL_NAME), "report.txt");
    // The name cell gets an icon index at or above FIRST_FILE_ICON, and the file icon list gains
    // an entry for this file's name.
    EXPECT_GE(Image(0, COL_NAME), FIRST_FILE_ICON);
    EXPECT_EQ(W().List().FileIcons().back(), "report.txt");
    // These are the defaults a new row reads: encrypt on with "3DES", compress on, delete original
    // off.
    EXPECT_EQ(Image(0, COL_ENCRYPT), IMAGE_ON);
    EXPECT_EQ(Cell(0, COL_ALGORITHM), "3DES");
    EXPECT_EQ(Image(0, COL_COMPRESS), IMAGE_ON);
    EXPECT_EQ(Cell(0, COL_SIZE), "11");
    EXPECT_EQ(Cell(0, COL_PATH), "\\docs");
    EXPECT_EQ(Image(0, COL_DELETE_ORIGINAL), IMAGE_OFF);
    // Both path lists receive the full path. The removal cases below rely on these lists staying
    // parallel to the rows.
    EXPECT_EQ(W().SourcePaths(), std::vector<std::string>{path});
    EXPECT_EQ(W().CompanionPaths(), std::vector<std::string>{path});
    // The stored folder part is the path column with a trailing backslash added, the same form
    // StoredFolderPart produces.
    EXPECT_EQ(W().List().Options(0).folderPart, "\\docs\\");
}

// A path that does not exist and a path that is a folder fail the same way. AddFileRow returns 0,
// and one message naming the full path is shown.
TEST_F(WindowTest, WhatCannotBeReadAsAFileIsReportedAndSkipped) {
    EnterNewArchive();
    const std::string missing = folder_ + "missing.txt";
    plat::CreateFolderTree(folder_ + "afolder");
    for (const std::string& path : {missing, folder_ + "afolder"}) {
        // Clearing the recorded messages for each path lets every pass expect exactly one message.
        ui_.Clear();
        EXPECT_EQ(W().AddFileRow(path, ""), 0);
        EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"Error occured while trying to access " + path});
    }
    // Neither failure leaves a row or a source path behind.
    EXPECT_EQ(W().List().RowCount(), 0);
    EXPECT_TRUE(W().SourcePaths().empty());
}

// A duplicate is decided by file name alone, whatever its folder, and the comparison is case
// sensitive. two/a.txt is refused because one/a.txt is listed, but two/A.txt is accepted.
TEST_F(WindowTest, SameFileNameIsADuplicateAndLetterCaseCounts) {
    EnterNewArchive();
    AddRows({"one/a.txt"});
    const std::string sameName = MakeFile("two/a.txt");
    const std::string otherCase = MakeFile("two/A.txt");

    EXPECT_EQ(W().AddFileRow(sameName, ""), 0);
    // A refused file is recorded in DuplicateNames as a newline followed by its full path.
    EXPECT_EQ(W().DuplicateNames(), "\n" + sameName);
    EXPECT_EQ(W().AddFileRow(otherCase, ""), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "A.txt"}));
    // The refused file added no source path, so only the two accepted rows have one.
    EXPECT_EQ(W().SourcePaths().size(), 2u);
}

// OnAddFiles takes the paths queued for its open dialog and adds the fresh ones. The refused
// duplicates are gathered into a single message.
TEST_F(WindowTest, AddFilesReportsDuplicatesOnceWithTheirPaths) {
    EnterNewArchive();
    AddRows({"one/a.txt"});
    const std::string dup1 = MakeFile("two/a.txt");
    const std::string fresh = MakeFile("two/b.txt");
    // dup1 clashes with the listed a.txt, and fresh clashes with nothing.
    ui_.QueueOpenPaths({dup1, fresh});
    W().OnAddFiles();

    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
    const auto messages = ui_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The message text is the refused paths, a blank line, then the explanation.
    EXPECT_EQ(messages[0].text, dup1 + "\n\nThe file with the same name is already existing in the list");
    EXPECT_EQ(messages[0].caption, "Couldn't add file(s) :");
    // DuplicateNames is emptied once the message has been shown, so a later add starts with no
    // leftover names.
    EXPECT_TRUE(W().DuplicateNames().empty());

    const auto dialogs = ui_.FileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);  // New's save dialog, then this one
    // The Add Files dialog has this title and filter, and it allows several files to be picked at
    // once.
    EXPECT_EQ(dialogs[1].title, "Add Files..");
    EXPECT_EQ(dialogs[1].filter, "All Files (*.*) | *.*||");
    EXPECT_TRUE(dialogs[1].allowMultiple);
}

// One double click scenario: the window mode, whether any row is selected, the column clicked, and
// whether that cell's image is expected to change.
struct DoubleClickCase {
    const char* name;
    WindowMode mode;
    bool anySelected;
    int column;
    bool flips;
};
// PrintTo lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.name; }

class DoubleClickTest : public WindowTest, public ::testing::WithParamInterface<DoubleClickCase> {};

// Row 1 is clicked while at most row 0 is selected. A flip therefore needs some selection to
// exist, not the clicked row itself to be selected.
TEST_P(DoubleClickTest, FlipsOnlyOptionCellsOfANewArchiveWithASelection) {
    const DoubleClickCase& c = GetParam();
    EnterNewArchive();
    AddRows({"a.txt", "b.txt"});
    // The mode is forced directly, so the Opened and NoArchive cases keep the two rows that were
    // added in new-archive mode.
    WindowTestAccess::SetMode(W(), c.mode);
    if (c.anySelected) Select({0});
    // Row 1 is copied before the click so its images can be compared one column at a time.
    const ListRow before = W().List().Row(1);

    W().OnDoubleClick(1, c.column);

    const ListRow after = W().List().Row(1);
    // Every column is checked, so the click may change only the clicked cell's image. Only images
    // are compared here, not texts.
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        const bool flipped = after.cells[column].image != before.cells[column].image;
        EXPECT_EQ(flipped, c.flips && column == c.column) << "column " << column;
    }
}

// Only the three option columns flip. Name, algorithm and path do not, and nothing flips without a
// selection, in an opened archive or with no archive. The last argument names each generated test
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleClickTest,
    ::testing::Values(DoubleClickCase{"Encrypt", WindowMode::NewArchive, true, COL_ENCRYPT, true},
                      DoubleClickCase{"Compress", WindowMode::NewArchive, true, COL_COMPRESS, true},
                      DoubleClickCase{"Delete", WindowMode::NewArchive, true, COL_DELETE_ORIGINAL, true},
                      DoubleClickCase{"Name", WindowMode::NewArchive, true, COL_NAME, false},
                      DoubleClickCase{"Algorithm", WindowMode::NewArchive, true, COL_ALGORITHM, false},
                      DoubleClickCase{"Path", WindowMode::NewArchive, true, COL_PATH, false},
                      DoubleClickCase{"NoSelection", WindowMode::NewArchive, false, COL_ENCRYPT, false},
                      DoubleClickCase{"Opened", WindowMode::OpenedArchive, true, COL_ENCRYPT, false},
                      DoubleClickCase{"NoArchive", WindowMode::NoArchive, true, COL_COMPRESS, false}),
    [](const auto& test) { return std::string(test.param.name); });

// Two ways of switching encryption off leave different algorithm texts. A double click shows
// "NULL", while the Encrypt command shows "None". A second double click restores "3DES".
TEST_F(WindowTest, DoubleClickShowsNullAndTheEncryptCommandShowsNone) {
    EnterNewArchive();
    AddRows({"a.txt"});
    Select({0});
    W().OnDoubleClick(0, COL_ENCRYPT);
    EXPECT_EQ(Image(0, COL_ENCRYPT), IMAGE_OFF);
    EXPECT_EQ(Cell(0, COL_ALGORITHM), "NULL");
    W().OnDoubleClick(0, COL_ENCRYPT);
    EXPECT_EQ(Image(0, COL_ENCRYPT), IMAGE_ON);
    EXPECT_EQ(Cell(0, COL_ALGORITHM), "3DES");

    // Row 0 is still selected from Select({0}), so the command acts on it.
    W().Execute(ID_OPTIONS_ENCRYPT);
    EXPECT_EQ(Image(0, COL_ENCRYPT), IMAGE_OFF);
    EXPECT_EQ(Cell(0, COL_ALGORITHM), "None");
}

// The option commands flip each selected row from its own current state; they do not set every row
// to one value.
TEST_F(WindowTest, OptionCommandsFlipEachSelectedRowOnItsOwn) {
    EnterNewArchive();
    AddRows({"a.txt", "b.txt", "c.txt"});
    // Before selecting, row 1 is switched to encrypt off and compress off. Rows 0 and 1 then start
    // opposite on those two options but alike on delete original, which is off for both.
    W().List().FlipEncryptByCommand(1);  // b not encrypted
    W().List().FlipImage(1, COL_COMPRESS);
    Select({0, 1});

    // Row 0 goes from on to off and shows "None". Row 1 goes from off to on and shows "3DES"
    // again.
    W().Execute(ID_POPUP1_ENCRYPT);
    EXPECT_EQ(Image(0, COL_ENCRYPT), IMAGE_OFF);
    EXPECT_EQ(Cell(0, COL_ALGORITHM), "None");
    EXPECT_EQ(Image(1, COL_ENCRYPT), IMAGE_ON);
    EXPECT_EQ(Cell(1, COL_ALGORITHM), "3DES");

    W().Execute(ID_OPTIONS_COMPRESS);
    EXPECT_EQ(Image(0, COL_COMPRESS), IMAGE_OFF);
    EXPECT_EQ(Image(1, COL_COMPRESS), IMAGE_ON);
    // Both rows started with delete original off, so both end with it on.
    W().Execute(ID_POPUP1_DELETE_ORIGINAL);
    EXPECT_EQ(Image(0, COL_DELETE_ORIGINAL), IMAGE_ON);
    EXPECT_EQ(Image(1, COL_DELETE_ORIGINAL), IMAGE_ON);

    // Row 2 was not selected and kept every option.
    EXPECT_EQ(Image(2, COL_ENCRYPT), IMAGE_ON);
    EXPECT_EQ(Image(2, COL_COMPRESS), IMAGE_ON);
    EXPECT_EQ(Image(2, COL_DELETE_ORIGINAL), IMAGE_OFF);
}

// The algorithm command writes its text into every selected row, whatever that row's encrypt
// image, and leaves the image unchanged.
TEST_F(WindowTest, AlgorithmCommandSetsTheTextOfEverySelectedRow) {
    EnterNewArchive();
    AddRows({"a.txt", "b.txt"});
    W().List().FlipEncryptByCommand(1);  // b not encrypted: the command does not look
    Select({0, 1});
    W().Execute(ID_OPTIONS_DESX);
    EXPECT_EQ(Cell(0, COL_ALGORITHM), "DES-X");
    EXPECT_EQ(Cell(1, COL_ALGORITHM), "DES-X");
    EXPECT_EQ(Image(1, COL_ENCRYPT), IMAGE_OFF);
    // The popup menu id behaves like the Options menu id.
    W().Execute(ID_POPUP1_2DES);
    EXPECT_EQ(Cell(0, COL_ALGORITHM), "2DES");
}

// A removal scenario: the rows selected among r1..r5, whether the Delete key or the Remove button
// is used, and the names expected to remain.
struct RemovalCase {
    const char* name;
    std::vector<int> selected;
    bool byDeleteKey;
    std::vector<std::string> left;
};
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class RemovalTest : public WindowTest, public ::testing::WithParamInterface<RemovalCase> {};

// After the removal, both path lists must still match the remaining rows one for one. Each row's
// path is folder_ followed by its name.
TEST_P(RemovalTest, RowsAndBothPathListsStayInStep) {
    const RemovalCase& c = GetParam();
    EnterNewArchive();
    AddRows({"r1", "r2", "r3", "r4", "r5"});
    Select(c.selected);
    if (c.byDeleteKey) W().OnDeleteKey();
    else W().Execute(ID_BUTTON_REMOVE);

    EXPECT_EQ(Names(), c.left);
    ASSERT_EQ(W().SourcePaths().size(), c.left.size());
    ASSERT_EQ(W().CompanionPaths().size(), c.left.size());
    for (size_t i = 0; i < c.left.size(); ++i) {
        EXPECT_EQ(W().SourcePaths()[i], folder_ + c.left[i]);
        EXPECT_EQ(W().CompanionPaths()[i], folder_ + c.left[i]);
    }
    // Removing from a new archive asks no question and shows no message.
    EXPECT_EQ(ui_.MessageCount(), 0u);
}

// The cases cover non-adjacent rows, both ends, an adjacent run, the last row alone and every row,
// using both ways of removing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalTest,
    ::testing::Values(RemovalCase{"SecondAndFourth", {1, 3}, false, {"r1", "r3", "r5"}},
                      RemovalCase{"FirstAndLast", {0, 4}, false, {"r2", "r3", "r4"}},
                      RemovalCase{"Adjacent", {1, 2, 3}, true, {"r1", "r5"}},
                      RemovalCase{"FirstAndThirdByKey", {0, 2}, true, {"r2", "r4", "r5"}},
                      RemovalCase{"Last", {4}, true, {"r1", "r2", "r3", "r4"}},
                      RemovalCase{"All", {0, 1, 2, 3, 4}, false, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// Positions are read afresh after each removal. Removing 0 and 2 from r1..r5 leaves r2 r4 r5, so
// position 1 now means r4, and removing it leaves r2 r5.
TEST_F(WindowTest, RemovingAgainAfterARemovalUsesTheNewPositions) {
    EnterNewArchive();
    AddRows({"r1", "r2", "r3", "r4", "r5"});
    Select({0, 2});
    W().OnDeleteKey();  // r2 r4 r5
    Select({1});
    W().Execute(ID_BUTTON_REMOVE);  // r2 r5
    EXPECT_EQ(Names(), (std::vector<std::string>{"r2", "r5"}));
    EXPECT_EQ(W().CompanionPaths(), (std::vector<std::string>{folder_ + "r2", folder_ + "r5"}));
    EXPECT_EQ(W().SourcePaths(), W().CompanionPaths());
}

// With nothing selected, the Remove button shows a message asking for a selection, while the
// Delete key does nothing.
TEST_F(WindowTest, RemoveWithoutASelectionAsksForOne) {
    EnterNewArchive();
    AddRows({"a", "b", "c"});
    W().Execute(ID_BUTTON_REMOVE);
    const auto messages = ui_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Please Select the file(s) you want to remove");
    EXPECT_EQ(messages[0].caption, "Remove");
    EXPECT_EQ(W().List().RowCount(), 3);

    ui_.Clear();
    W().OnDeleteKey();  // nothing selected: nothing, no message
    EXPECT_EQ(W().List().RowCount(), 3);
    EXPECT_EQ(ui_.MessageCount(), 0u);
}

// Remove All asks a Yes/No question. No keeps the rows; Yes empties the rows and both path lists.
// The question is checked at index 1 because the earlier No run showed it too.
TEST_F(WindowTest, RemoveAllEmptiesRowsAndPathsOnlyOnYes) {
    EnterNewArchive();
    AddRows({"a", "b"});
    ui_.QueueAnswer(MsgAnswer::No);
    W().Execute(ID_ACTION_REMOVE_ALL);
    EXPECT_EQ(W().List().RowCount(), 2);
    ui_.QueueAnswer(MsgAnswer::Yes);
    W().Execute(ID_ACTION_REMOVE_ALL);
    EXPECT_EQ(W().List().RowCount(), 0);
    EXPECT_TRUE(W().SourcePaths().empty());
    EXPECT_TRUE(W().CompanionPaths().empty());
    const auto messages = ui_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "Do you want to Remove all the items?");
    EXPECT_EQ(messages[1].caption, "Remove All?");
    EXPECT_EQ(messages[1].buttons, MsgButtons::YesNo);
}

// Inverting {0, 1} out of three rows leaves only row 2 selected. Select All then selects all three
// and marks every row focused.
TEST_F(WindowTest, SelectAllAndInvertSelection) {
    EnterNewArchive();
    AddRows({"a", "b", "c"});
    Select({0, 1});
    W().Execute(ID_ACTION_INVERT_SELECTION);
    EXPECT_EQ(W().List().SelectedRows(), std::vector<int>{2});
    W().Execute(ID_ACTION_SELECT_ALL);
    EXPECT_EQ(W().List().SelectedRows(), (std::vector<int>{0, 1, 2}));
    for (const auto& row : W().List().Rows()) EXPECT_TRUE(row.focused);
}

// GetCell reads the text through a buffer limited to CELL_TEXT_LIMIT characters, so the 300
// characters come back cut to that length. Row returns the stored text whole.
TEST_F(WindowTest, CellTextsAreReadThroughA255CharacterBuffer) {
    CFileListModel list;
    list.AppendRow(IMAGE_NONE, std::string(300, 'x'));
    EXPECT_EQ(list.GetCell(0, COL_NAME).text.size(), CELL_TEXT_LIMIT);
    EXPECT_EQ(list.Row(0).cells[COL_NAME].text.size(), 300u);
}

// An empty folder stays empty. Otherwise a leading backslash is ensured and a trailing one added,
// so "docs\\2000" becomes "\\docs\\2000\\".
TEST(FolderPart, PathColumnBecomesTheStoredFolderPart) {
    EXPECT_EQ(StoredFolderPart(""), "");
    EXPECT_EQ(StoredFolderPart("\\Reports\\2000"), "\\Reports\\2000\\");
    EXPECT_EQ(StoredFolderPart("docs\\2000"), "\\docs\\2000\\");
}

// PathColumnOnScreen turns backslashes into slashes, gives one leading slash whether or not the
// input had one, and drops a trailing separator. An empty column stays empty.
TEST(FolderPart, PathColumnShowsSlashesWithOneLeadingSlash) {
    const struct {
        const char* column;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"\\Reports", "/Reports"},            // a new row from Add Folder
        {"\\Reports\\2000", "/Reports/2000"},
        {"Reports\\2000", "/Reports/2000"},    // an opened archive's folder
        {"\\Reports\\2000\\", "/Reports/2000"},
        {"\\a b\\c.d", "/a b/c.d"},
    };
    // The failure message prints the input column, so a failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(PathColumnOnScreen(c.column), c.shown) << c.column;
    // The model keeps the archive's separator: the folder part stored is unchanged.
    CFileListModel list;
    // The row's stored folder part keeps backslashes and gains a trailing one, whatever the screen
    // form would be.
    list.AppendNewFileRow(FIRST_FILE_ICON, "r.txt", 5, "\\Reports\\2000");
    EXPECT_EQ(list.Options(0).folderPart, "\\Reports\\2000\\");
}

}  // namespace

namespace {

// On an opened archive, a drop goes straight to the Add File dialog. A dropped folder is expanded
// into its files, each given a relative path such as "\\folder". A file whose name is already
// listed, like listed.txt, is left out.
TEST_F(WindowTest, DropOnAnOpenedArchiveShowsTheAddFilesDialogAtOnce) {
    EnterOpenedArchive({"listed.txt"});
    const std::string file = MakeFile("drop/new.txt");
    const std::string inFolder = MakeFile("drop/folder/two.txt");
    std::vector<std::string> shownFull, shownRelative;
    // The callback records the lists the dialog was given. Returning false cancels the dialog.
    ui_.QueueAddFileDialog([&](CAddFileDlg& dialog) {
        shownFull = dialog.fullPaths;
        shownRelative = dialog.relativePaths;
        return false;  // cancelled: nothing is added
    });
    // Three items are dropped: a plain file, a folder holding one file, and a file whose name is
    // already listed.
    W().OnDropFiles({file, folder_ + "drop/folder", MakeFile("other/listed.txt")});
    EXPECT_EQ(ui_.AddFileDialogRuns(), 1);
    EXPECT_EQ(shownFull, (std::vector<std::string>{file, inFolder}));
    EXPECT_EQ(shownRelative, (std::vector<std::string>{"", "\\folder"}));
    // Nothing stays hidden for a later Add Folder.
    EXPECT_TRUE(W().SourcePaths().empty());
    EXPECT_TRUE(W().CompanionPaths().empty());
    // After the cancel, only the archive's own listed row remains.
    EXPECT_EQ(W().List().RowCount(), 1);

    // A drop of only names already listed shows no dialog.
    W().OnDropFiles({MakeFile("again/listed.txt")});
    EXPECT_EQ(ui_.AddFileDialogRuns(), 1);
}

}  // namespace
