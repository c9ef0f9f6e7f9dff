// Add Folder and the folder walk on real folders; the add-files dialog's logic; drops.
#include <unistd.h>

#include "window/addfiledlg.h"
#include "window_fixture.h"

namespace {

// Keeps only the name and path cells of a list row. A whole list can then be compared in one
// EXPECT_EQ; operator== decides equality on both fields.
struct RowSummary {
    std::string name;
    std::string path;
    bool operator==(const RowSummary& o) const { return name == o.name && path == o.path; }
};
// gtest uses this to print each row as "name @ path" when a comparison fails, rather than dumping
// raw bytes.
std::ostream& operator<<(std::ostream& out, const RowSummary& r) { return out << r.name << " @ " << r.path; }

class AddFolderTest : public WindowTest {
protected:
    // Reads the window's list in display order, taking the COL_NAME and COL_PATH text of each row.
    std::vector<RowSummary> Rows() {
        std::vector<RowSummary> rows;
        for (const auto& row : W().List().Rows()) rows.push_back({row.cells[COL_NAME].text, row.cells[COL_PATH].text});
        return rows;
    }
};

// Add Folder lists every file under the chosen folder. Each path column starts with that folder's
// own name, written with backslashes. The expected order puts the two files under 2000 ahead of
// the folder's own a.txt and z.txt.
TEST_F(AddFolderTest, SubFoldersGiveRelativePathsStartingWithTheFolderItself) {
    EnterNewArchive();
    MakeFile("data/Reports/a.txt");
    MakeFile("data/Reports/2000/b.txt");
    MakeFile("data/Reports/2000/deep/c.txt");
    MakeFile("data/Reports/z.txt");
    ui_.QueueFolder(folder_ + "data/Reports");
    // 32846 is the number the identifier table gives ID_ACTION_ADD_FOLDER, so this is the menu
    // route to the same command.
    W().Execute(32846);  // Action -> Add Folder

    EXPECT_EQ(Rows(), (std::vector<RowSummary>{{"b.txt", "\\Reports\\2000"},
                                              {"c.txt", "\\Reports\\2000\\deep"},
                                              {"a.txt", "\\Reports"},
                                              {"z.txt", "\\Reports"}}));
    // Index 1 holds c.txt, the second row, so the source paths are kept in the same order as the
    // list rows.
    EXPECT_EQ(W().SourcePaths()[1], folder_ + "data/Reports/2000/deep/c.txt");
    EXPECT_EQ(W().CompanionPaths(), W().SourcePaths());
    // Exactly one interaction is logged: the folder chooser, with its title and prompt joined by
    // '|'. No message box follows a clean walk.
    EXPECT_EQ(ui_.PipelineCalls(),
              std::vector<std::string>{"ChooseFolder Select Folder|Add Folder to archive(Including sub folders)"});
    EXPECT_EQ(ui_.MessageCount(), 0u);
}

// Two files with the same name are found in one walk. Only one row is kept, and the other file's
// full path is reported in one message.
TEST_F(AddFolderTest, ASecondFileOfTheSameNameInASubFolderIsReported) {
    EnterNewArchive();
    MakeFile("Reports/a.txt");
    const std::string second = MakeFile("Reports/sub/a.txt");
    ui_.QueueFolder(folder_ + "Reports/");  // a trailing separator changes nothing
    W().Execute(ID_BUTTON_ADD_FOLDER);

    // The a.txt at the top of the folder is the one listed. The copy in sub is the one refused,
    // and its path is absent from SourcePaths as well.
    EXPECT_EQ(Rows(), (std::vector<RowSummary>{{"a.txt", "\\Reports"}}));
    EXPECT_EQ(W().SourcePaths(), std::vector<std::string>{folder_ + "Reports/a.txt"});
    const auto messages = ui_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The message is the refused path, a blank line, then the reason. The caption is separate.
    EXPECT_EQ(messages[0].text, second + "\n\nThe file with the same name is already existing in the list");
    EXPECT_EQ(messages[0].caption, "Couldn't add file(s) :");
}

// The tree holds two folders, empty and empty/inner, and no files. No row is added and a single
// message reports a count of 1.
TEST_F(AddFolderTest, AnEmptyFolderAddsNothingAndSaysWhatWasNotStored) {
    EnterNewArchive();
    plat::CreateFolderTree(folder_ + "empty/inner");
    ui_.QueueFolder(folder_ + "empty");
    W().Execute(32846);
    EXPECT_EQ(W().List().RowCount(), 0);
    const auto messages = ui_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "1 empty folder was not stored: an archive keeps the contents and names of files only.");
}

// Four links sit inside top: one back to top itself, one to another folder, one to a file, and one
// to a path that does not exist. Following the first would loop forever.
TEST_F(AddFolderTest, LinkedFoldersAreNotFollowedLinkedFilesAreTaken) {
    EnterNewArchive();
    MakeFile("top/real.txt");
    const std::string outside = MakeFile("elsewhere/target.txt");
    ASSERT_EQ(symlink((folder_ + "top").c_str(), (folder_ + "top/loop").c_str()), 0);
    ASSERT_EQ(symlink((folder_ + "elsewhere").c_str(), (folder_ + "top/linkedfolder").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (folder_ + "top/linked.txt").c_str()), 0);
    ASSERT_EQ(symlink((folder_ + "nowhere").c_str(), (folder_ + "top/dangling").c_str()), 0);

    // Calls the walk directly, so no folder dialog is queued.
    W().AddFolderFiles(folder_ + "top", "");

    // Only the linked file joins real.txt, and it is listed under \top, where the link sits, not
    // under elsewhere. The dangling link is dropped without a message.
    EXPECT_EQ(Rows(), (std::vector<RowSummary>{{"linked.txt", "\\top"}, {"real.txt", "\\top"}}));
    EXPECT_EQ(ui_.MessageCount(), 0u);
}

// With an archive already open, the walk fills no list rows. It hands full and relative paths,
// index for index, to the add-files dialog, first filtering out names the archive holds and
// repeats of a pending name.
TEST_F(AddFolderTest, InAnOpenedArchiveFilesWaitAsPairsForTheAddFilesDialog) {
    EnterOpenedArchive({"listed.txt"});
    MakeFile("Pics/listed.txt");  // already in the archive
    const std::string one = MakeFile("Pics/one.jpg");
    const std::string two = MakeFile("Pics/sub/two.jpg");
    MakeFile("Pics/sub2/one.jpg");  // same name as a pending file

    std::vector<std::string> handedFull;
    std::vector<std::string> handedRelative;
    // Runs when the window shows the add-files dialog, so the dialog's vectors can be inspected
    // before it closes.
    ui_.QueueAddFileDialog([&](CAddFileDlg& dialog) {
        handedFull = dialog.fullPaths;
        handedRelative = dialog.relativePaths;
        EXPECT_EQ(dialog.list.RowCount(), 2);
        EXPECT_EQ(dialog.list.GetCell(1, COL_PATH).text, "\\Pics\\sub");
        // OnCancel succeeds here because the dialog is not busy; compare the busy case in
        // AddFilesDialogLogic.
        EXPECT_TRUE(dialog.OnCancel());
        return false;
    });
    ui_.QueueFolder(folder_ + "Pics");
    W().Execute(32849);  // popup Add Folder

    // Both vectors keep the walk's pairing: one.jpg with \Pics, two.jpg with \Pics\sub. Nothing
    // reaches the window's own path lists after the cancel.
    EXPECT_EQ(handedFull, (std::vector<std::string>{one, two}));
    EXPECT_EQ(handedRelative, (std::vector<std::string>{"\\Pics", "\\Pics\\sub"}));
    EXPECT_TRUE(W().SourcePaths().empty());
    EXPECT_TRUE(W().CompanionPaths().empty());
    EXPECT_EQ(W().List().RowCount(), 1);  // the archive's own rows only
    // Both refusals share one message: the two paths joined by newlines, then the reason once.
    ASSERT_EQ(ui_.MessageCount(), 1u);
    EXPECT_EQ(ui_.MessageTexts()[0], folder_ + "Pics/listed.txt\n" + folder_ +
                                         "Pics/sub2/one.jpg\n\nThe file with the same name is already existing in the list");
}

// Every chosen file already has its name in the archive, so nothing is left to hand over. The
// dialog is skipped and only the refusal is shown.
TEST_F(AddFolderTest, AddFilesInAnOpenedArchiveWithOnlyListedNamesShowsNoDialog) {
    EnterOpenedArchive({"a.txt"});
    const std::string path = MakeFile("new/a.txt");
    ui_.QueueOpenPaths({path});
    W().Execute(ID_BUTTON_ADD_FILES);
    EXPECT_EQ(ui_.AddFileDialogRuns(), 0);
    EXPECT_EQ(ui_.MessageTexts(),
              std::vector<std::string>{path + "\n\nThe file with the same name is already existing in the list"});
}

// Exercises the dialog's own handlers through its list: toggling options, deleting rows, and
// refusing to close while busy.
TEST_F(AddFolderTest, AddFilesDialogLogic) {
    EnterOpenedArchive({"listed.txt"});
    const auto paths = MakeFiles({"n/a.txt", "n/b.txt", "n/c.txt"});
    ui_.QueueOpenPaths(paths);
    ui_.QueueAddFileDialog([&](CAddFileDlg& dialog) {
        EXPECT_EQ(dialog.list.RowCount(), 3);
        dialog.list.SetSelected(0, true);
        // Row 0 starts encrypted. The first double-click turns encryption off and shows "NULL";
        // the second turns it back on with "3DES" and the on image.
        dialog.OnDoubleClick(0, COL_ENCRYPT);
        EXPECT_EQ(dialog.list.GetCell(0, COL_ALGORITHM).text, "NULL");
        dialog.OnDoubleClick(0, COL_ENCRYPT);
        EXPECT_EQ(dialog.list.GetCell(0, COL_ALGORITHM).text, "3DES");
        EXPECT_EQ(dialog.list.GetCell(0, COL_ENCRYPT).image, IMAGE_ON);

        // Its rules have no mode condition: an opened archive still allows options here.
        dialog.Execute(32855);  // DES-X
        EXPECT_EQ(dialog.list.GetCell(0, COL_ALGORITHM).text, "DES-X");
        // 32853 (ID_POPUP2_ENCRYPT) turns encryption off. 32854 (ID_POPUP2_DES) is then disabled,
        // so it leaves the algorithm text at "None".
        dialog.Execute(32853);  // Encrypt off
        dialog.Execute(32854);  // DES: disabled now, the first selected row is not encrypted
        EXPECT_EQ(dialog.list.GetCell(0, COL_ALGORITHM).text, "None");

        dialog.list.SetSelected(0, false);
        dialog.list.SetSelected(1, true);
        // Deleting selected row 1 removes b.txt from fullPaths and from relativePaths, keeping the
        // two vectors the same length and aligned.
        dialog.OnDeleteKey();
        EXPECT_EQ(dialog.fullPaths, (std::vector<std::string>{paths[0], paths[2]}));
        EXPECT_EQ(dialog.relativePaths.size(), 2u);

        dialog.busy = 1;  // as while its worker runs
        EXPECT_FALSE(dialog.OnCancel());
        // Each refused close shows its own "Application is busy" box, which is where the two
        // messages checked after the dialog come from.
        EXPECT_FALSE(dialog.OnOK());
        dialog.busy = 0;
        EXPECT_TRUE(dialog.OnCancel());
        return false;
    });
    // 32810 is ID_ACTION_ADD_FILES.
    W().Execute(32810);
    EXPECT_EQ(ui_.AddFileDialogRuns(), 1);
    const auto messages = ui_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages) {
        EXPECT_EQ(message.text, "Application is busy");
        EXPECT_EQ(message.caption, "Adding files");
    }
}

// A drop with no archive open first asks for a new archive's name. Its files are then listed
// directly: the loose file has an empty path and the folder's file is under \folder. The duplicate
// one.txt is dropped without a message.
TEST_F(AddFolderTest, DropOnAnEmptyWindowStartsANewArchive) {
    const std::string file = MakeFile("drop/one.txt");
    MakeFile("drop/folder/two.txt");
    MakeFile("drop/folder/one.txt");  // duplicate: not reported for a drop
    ui_.QueueSavePath(folder_ + "dropped.enc");
    W().OnDropFiles({file, folder_ + "drop/folder"});

    EXPECT_EQ(W().Mode(), WindowMode::NewArchive);
    EXPECT_EQ(Rows(), (std::vector<RowSummary>{{"one.txt", ""}, {"two.txt", "\\folder"}}));
    EXPECT_EQ(ui_.FileDialogs().size(), 1u);  // no Add Files after New
    EXPECT_EQ(ui_.MessageCount(), 0u);
}

// If the name prompt gets no name, the window stays without an archive, and the dropped items are
// neither listed nor kept as source paths.
TEST_F(AddFolderTest, DropWithTheNamePromptCancelledListsNothing) {
    const std::string file = MakeFile("drop/one.txt");
    MakeFile("drop/folder/two.txt");
    ui_.QueueSavePath("");
    W().OnDropFiles({file, folder_ + "drop/folder"});
    EXPECT_EQ(W().Mode(), WindowMode::NoArchive);
    EXPECT_EQ(W().List().RowCount(), 0);
    EXPECT_TRUE(W().SourcePaths().empty());
}

}  // namespace
