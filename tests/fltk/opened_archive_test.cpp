// An archive made by the command-line program, opened in the window as a person opens it:
// what its list shows, and what a drop on it does. The files on disk are checked with the
// command-line program and cmp.
#include <gtest/gtest.h>

#include <thread>

#include "main_window_fixture.h"
#include "mylistctrl.h"
#include "run_command.h"
#include "test_files.h"
#include "window/addfiledlg.h"
#include "window/tessarindlg.h"

namespace {

// Path column as drawn, by file name.
std::map<std::string, std::string> ShownPaths(CMainWindow& window) {
    std::map<std::string, std::string> paths;
    OnUi([&] {
        CMyListCtrl& list = window.List();
        list.Refresh();
        for (int row = 0; row < list.rows(); ++row) paths[list.ShownText(row, COL_NAME)] = list.ShownText(row, COL_PATH);
    });
    return paths;
}

}  // namespace

class OpenedArchiveTest : public MainWindowTest {};

TEST_F(OpenedArchiveTest, PathColumnReadsTheSameForNewAndOpenedRows) {
    const std::string docs = Folder() / "src/Docs";
    WriteFile(docs + "/c.txt", "the c file\n");
    WriteFile(docs + "/Sub/d.dat", std::string(5000, 'd'));
    const std::map<std::string, std::string> expected = {{"c.txt", "/Docs"}, {"d.dat", "/Docs/Sub"}};

    EnterNewArchiveDirectly("fresh.enc");
    OnUi([&] { Model().AddFolderFiles(docs, ""); });
    EXPECT_EQ(ShownPaths(Window()), expected);
    std::string sizeHeader;
    OnUi([&] { sizeHeader = Window().List().HeaderText(COL_SIZE); });
    EXPECT_EQ(sizeHeader, COLUMN_HEADERS[COL_SIZE]) << "new rows show the files' own sizes";
    for (int row = 0; row < Rows(); ++row)
        EXPECT_EQ(Cell(row, COL_SIZE), Cell(row, COL_NAME) == "d.dat" ? "5000" : "11");
    PlayPerson([&] { Screenshot("paths_new_rows"); });

    const std::string archive = MakeArchiveWithCli("docs.enc", {docs});
    OnUi([&] { Model().ResetWindow(); });
    PlayPerson([&] {
        OpenAsAPerson(archive, "s3cret", 2);
        Screenshot("paths_opened_rows");
    });
    EXPECT_EQ(ShownPaths(Window()), expected);
    OnUi([&] { sizeHeader = Window().List().HeaderText(COL_SIZE); });
    EXPECT_EQ(sizeHeader, "Stored Size") << "an opened archive lists the sizes its directory records";
    // The model keeps the archive's own separator.
    for (int row = 0; row < Rows(); ++row) EXPECT_EQ(Cell(row, COL_PATH).find('/'), std::string::npos);
}

TEST_F(OpenedArchiveTest, DropOnAnOpenedArchiveOpensTheAddFilesDialogWithTheDroppedFiles) {
    const std::string first = Folder() / "first.txt";
    WriteFile(first, "already in\n");
    const std::string archive = MakeArchiveWithCli("drop.enc", {first});
    const std::string dropped = Folder() / "new file.txt";
    WriteFile(dropped, std::string(3000, 'n'));
    const std::string folder = Folder() / "More";
    WriteFile(folder + "/inner.bin", std::string(700, '\x07'));

    PlayPerson([&] {
        OpenAsAPerson(archive, "s3cret", 1);
        int dropStatus = -1;
        std::thread source([&] { dropStatus = DropOnList({dropped, folder}); });
        // The dialog comes by itself, with both files in it.
        const std::string dialog = WaitForWindow(ADD_FILES_CAPTION);
        source.join();
        EXPECT_EQ(dropStatus, 0);
        Screenshot("drop_on_opened_archive");
        Keys(dialog, {"Return"});  // OK
        EXPECT_TRUE(WaitForWindowGone(ADD_FILES_CAPTION, 120));
        EXPECT_TRUE(WaitUntil([&] { return Rows() == 3 && !Model().IsBusy(); }, 120)) << Rows();
        Screenshot("after_drop_on_opened_archive");
    });
    EXPECT_TRUE(Model().SourcePaths().empty()) << "nothing waits for a later Add Folder";

    // The archive on disk holds both, byte for byte.
    const std::string out = Folder() / "out";
    ASSERT_EQ(RunCommand({std::string(SEALVANE_BIN_DIR) + "/sealvane", "extract", "--passphrase-file",
                          PassPhraseFile(), "--output", out, archive}),
              0);
    EXPECT_EQ(RunCommand({"cmp", dropped, out + "/new file.txt"}), 0);
    EXPECT_EQ(RunCommand({"cmp", folder + "/inner.bin", out + "/More/inner.bin"}), 0);
    EXPECT_EQ(RunCommand({"cmp", first, out + "/first.txt"}), 0);
}
