// An opened archive changed in the window as a person does it: additions by drops, a
// removal by the Delete key with its question. Each row keeps standing for its own entry;
// the archive on disk is checked with the command-line program and cmp.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "main_window_fixture.h"
#include "run_command.h"
#include "test_files.h"
#include "window/addfiledlg.h"
#include "window/losingquestions.h"
#include "window/tessarindlg.h"

namespace {

// The names `sealvane list` gives, first field of each line.
std::vector<std::string> NamesOnDisk(const std::string& archive, const std::string& passPhraseFile) {
    std::istringstream lines(CommandOutput(
        {std::string(SEALVANE_BIN_DIR) + "/sealvane", "list", "--passphrase-file", passPhraseFile, archive}));
    std::vector<std::string> names;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        if (fields >> name) names.push_back(name);
    }
    return names;
}

}  // namespace

class RowIdentityTest : public MainWindowTest {
protected:
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (int row = 0, rows = Rows(); row < rows; ++row) names.push_back(Cell(row, COL_NAME));
        return names;
    }
    // Drops one file on the opened archive and confirms the add-files dialog.
    void AddByDrop(const std::string& path, int rowsAfter) {
        std::thread source([&] { DropOnList({path}); });
        const std::string dialog = WaitForWindow(ADD_FILES_CAPTION);
        source.join();
        Keys(dialog, {"Return"});  // OK
        EXPECT_TRUE(WaitForWindowGone(ADD_FILES_CAPTION, 120));
        EXPECT_TRUE(WaitUntil([&] { return Rows() == rowsAfter && !Model().IsBusy(); }, 120)) << Rows();
    }
};

TEST_F(RowIdentityTest, RemovalAsksFirstAndTakesTheChosenRowsEntry) {
    const std::string sources = Folder() / "src/";
    for (const char* name : {"one", "two", "three", "four", "five"})
        WriteFile(sources + name, std::string("the file called ") + name + "\n");
    const std::string archive = MakeArchiveWithCli("rows.enc", {sources + "one", sources + "two", sources + "three"});

    PlayPerson([&] {
        OpenAsAPerson(archive, "s3cret", 3);
        // The empty part of the list: Remove All is no command of an opened archive.
        int x = 0, y = 0;
        CellCentre(2, COL_SIZE, x, y);
        ClickAt(Id(), x, y + 150, 3);
        Screenshot("rows_popup_of_opened_archive");
        Keys(Id(), {"Escape"});
        EXPECT_FALSE(Model().StateOf(ID_POPUP0_REMOVE_ALL).enabled);
        EXPECT_EQ(Rows(), 3);

        AddByDrop(sources + "four", 4);
        AddByDrop(sources + "five", 5);
        ASSERT_EQ(RowNames(), (std::vector<std::string>{"one", "two", "three", "four", "five"}));

        CellCentre(4, COL_NAME, x, y);
        ClickAt(Id(), x, y);
        ASSERT_TRUE(WaitUntil([&] { return Model().List().SelectedRows() == std::vector<int>{4}; }));
        // Delete asks first; No is the default button, and keeps the entry.
        Keys(Id(), {"Delete"});
        std::string question = WaitForWindow(REMOVAL_QUESTION_CAPTION);
        Screenshot("rows_removal_question");
        Keys(question, {"Return"});
        EXPECT_TRUE(WaitForWindowGone(REMOVAL_QUESTION_CAPTION));
        EXPECT_EQ(NamesOnDisk(archive, PassPhraseFile()).size(), 5u);
        EXPECT_EQ(Rows(), 5);
        // Yes removes five, and only five.
        Keys(Id(), {"Delete"});
        question = WaitForWindow(REMOVAL_QUESTION_CAPTION);
        Keys(question, {"y"});
        const std::string done = WaitForWindow(BUSY_CAPTION);
        Screenshot("rows_removed_five");
        Keys(done, {"Return"});
        EXPECT_TRUE(WaitUntil([&] { return Rows() == 4 && !Model().IsBusy(); }));
    });
    EXPECT_EQ(NamesOnDisk(archive, PassPhraseFile()), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"one", "two", "three", "four"}));

    // Extract of each remaining row writes that row's own file.
    const std::string out = Folder() / "out/";
    for (int row = 0; row < 4; ++row) {
        const std::string name = Cell(row, COL_NAME);
        const std::string folder = out + std::to_string(row);
        ASSERT_EQ(RunCommand({"mkdir", "-p", folder}), 0);
        int ran = -1;
        OnUi([&] {
            for (int other = 0; other < Model().List().RowCount(); ++other) Model().List().SetSelected(other, other == row);
            ran = Model().ExtractSelected(folder, false);
        });
        ASSERT_EQ(ran, 0) << name;
        EXPECT_EQ(RunCommand({"cmp", sources + name, folder + "/" + name}), 0) << name;
    }
}
