// The road of one archive through the windows, as a person takes it: New, Add Files, Add
// Folder, an option switched by double click, Create with a pass phrase, Close, Open with a
// wrong and then the right pass phrase, Extract All into a folder made in the folder
// picker, a file added to the opened archive, two rows removed. The files on disk are compared after each step, and the
// command-line program reads what the windows wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "main_window_fixture.h"
#include "platform/files.h"
#include "run_command.h"
#include "test_bytes.h"
#include "test_files.h"
#include "window/losingquestions.h"
#include "window/tessarindlg.h"

namespace {

std::string Bytes(size_t count, uint32_t seed) {
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    return bytes;
}

// The entries `sealvane list` prints for the archive, one name per line, sorted.
std::vector<std::string> ListedNames(const std::string& archive, const std::string& passPhraseFile) {
    const std::string output = CommandOutput(
        {std::string(SEALVANE_BIN_DIR) + "/sealvane", "list", "--passphrase-file", passPhraseFile, archive});
    std::vector<std::string> names;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) names.push_back(line);
    return names;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string field;
    while (std::getline(parts, field, '\t')) fields.push_back(field);
    return fields;
}

bool Mentions(const std::vector<std::string>& lines, const std::string& name) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(name) != std::string::npos; });
}

}  // namespace

class RoadTest : public MainWindowTest {};

TEST_F(RoadTest, OneArchiveFromNewToRemove) {
    const std::string sources = Folder() / "sources/";
    const std::map<std::string, std::string> files = {
        {"a.txt", std::string(3000, 'a') + "\nend of a\n"},
        {"b with space.bin", Bytes(20000, 7)},
        {"Docs/c.txt", "the c file\n"},
        {"Docs/Sub/d.dat", Bytes(5000, 11)},
    };
    for (const auto& [name, content] : files) ASSERT_TRUE(WriteFile(sources + name, content));
    const std::string archive = Folder() / "road.enc";
    const std::string passPhraseFile = Folder() / "pass.txt";
    WriteFile(passPhraseFile, "s3cret\n");
    const std::string destination = Folder() / "out/extracted";

    PlayPerson([&] {
        // New, then Add Files (the follow-up open dialog).
        ClickButton(ID_BUTTON_NEW);
        const std::string save = WaitForWindow("Save New Encrypted File As...");
        Screenshot("road_1_new");
        ReplaceText(save, archive);
        Keys(save, {"Return"});
        const std::string addFiles = WaitForWindow("Add Files..");
        Screenshot("road_2_add_files");
        ReplaceText(addFiles, sources + "a.txt");
        Keys(addFiles, {"Return"});
        ASSERT_TRUE(WaitUntil([&] { return Rows() == 1; })) << "a.txt listed";
        EXPECT_EQ(Model().Mode(), WindowMode::NewArchive);
        EXPECT_EQ(Model().Title(), std::string(TITLE_AFTER_NEW) + "road.enc");

        ClickButton(ID_BUTTON_ADD_FILES);
        const std::string again = WaitForWindow("Add Files..");
        ReplaceText(again, sources + "b with space.bin");
        Keys(again, {"Return"});
        ASSERT_TRUE(WaitUntil([&] { return Rows() == 2; })) << "b with space.bin listed";

        // Add Folder through the folder picker.
        ClickButton(ID_BUTTON_ADD_FOLDER);
        const std::string picker = WaitForWindow("Select Folder");
        ReplaceText(picker, sources + "Docs");
        Screenshot("road_3_add_folder");
        Keys(picker, {"Return"});
        ASSERT_TRUE(WaitUntil([&] { return Rows() == 4; })) << "the folder's two files listed";

        // b is stored without compression: a double click on its Compress cell.
        int x = 0, y = 0;
        CellCentre(1, COL_COMPRESS, x, y);
        ClickAt(Id(), x, y, 1, 2);
        ASSERT_TRUE(WaitUntil([&] { return Image(1, COL_COMPRESS) == IMAGE_OFF; }));
        Screenshot("road_4_listed");

        // Create, with the pass phrase typed twice.
        ClickButton(ID_BUTTON_CREATE);
        const std::string prompt = WaitForWindow("Pass phrase");
        TypeText(prompt, "s3cret");
        Keys(prompt, {"Tab"});
        TypeText(prompt, "s3cret");
        Screenshot("road_5_pass_phrase");
        Keys(prompt, {"Return"});
        ASSERT_TRUE(WaitUntil([&] { return Model().Mode() == WindowMode::OpenedArchive && !Model().IsBusy(); }, 120));
        ASSERT_TRUE(plat::FileExists(archive));
        Screenshot("road_6_created");
    });
    for (const auto& [name, content] : files) EXPECT_EQ(ReadFile(sources + name), content) << "original " << name;
    const std::vector<std::string> listed = ListedNames(archive, passPhraseFile);
    ASSERT_EQ(listed.size(), 4u) << "sealvane list reads the archive the window wrote";
    for (const char* name : {"a.txt", "b with space.bin", "Docs/c.txt", "Docs/Sub/d.dat"})
        EXPECT_TRUE(Mentions(listed, name)) << name;
    // Name, algorithm, compressed, size, delete original: only b was switched to plain storage.
    for (const std::string& line : listed) {
        const std::vector<std::string> fields = Fields(line);
        ASSERT_GE(fields.size(), 3u) << line;
        EXPECT_EQ(fields[1], "3DES") << line;
        EXPECT_EQ(fields[2], fields[0] == "b with space.bin" ? "no" : "yes") << line;
    }

    PlayPerson([&] {
        // Close, then Open: a wrong pass phrase once, then the right one.
        Keys(Id(), {"ctrl+w"});
        ASSERT_TRUE(WaitUntil([&] { return Model().Mode() == WindowMode::NoArchive && Rows() == 0; }));
        EXPECT_EQ(Model().Title(), TITLE_AFTER_CLOSE);

        ClickButton(ID_BUTTON_OPEN);
        const std::string open = WaitForWindow("Open Encrypted File...");
        ReplaceText(open, archive);
        Keys(open, {"Return"});
        const std::string verify = WaitForWindow("Verifying Passphrase");
        TypeText(verify, "wrong");
        Screenshot("road_7_verify");
        Keys(verify, {"Return"});
        const std::string refusal = WaitForWindow(BUSY_CAPTION);
        Screenshot("road_8_wrong_pass_phrase");
        Keys(refusal, {"Return"});
        const std::string retry = WaitForWindow("Verifying Passphrase");
        TypeText(retry, "s3cret");
        Keys(retry, {"Return"});
        ASSERT_TRUE(WaitUntil([&] { return Model().Mode() == WindowMode::OpenedArchive && Rows() == 4; }, 60));
        EXPECT_EQ(Model().Title(), std::string(TITLE_AFTER_OPEN) + "road.enc");
        Screenshot("road_9_opened");

        // Extract All (the Create button reads "Extract") into a folder the picker makes.
        ClickButton(ID_BUTTON_CREATE);
        const std::string picker = WaitForWindow("Select Folder");
        ReplaceText(picker, destination);
        Keys(picker, {"Return"});
        const std::string question = WaitForWindow(BUSY_CAPTION);
        Screenshot("road_10_create_folder");
        Keys(question, {"Return"});  // Yes
        ASSERT_TRUE(WaitUntil(
            [&] { return !Model().IsBusy() && PathExists(destination + "/Docs/Sub/d.dat") && PathExists(destination + "/a.txt"); },
            120));
        Screenshot("road_11_extracted");
    });
    EXPECT_EQ(ReadFile(destination + "/a.txt"), files.at("a.txt"));
    EXPECT_EQ(ReadFile(destination + "/b with space.bin"), files.at("b with space.bin"));
    EXPECT_EQ(ReadFile(destination + "/Docs/c.txt"), files.at("Docs/c.txt"));
    EXPECT_EQ(ReadFile(destination + "/Docs/Sub/d.dat"), files.at("Docs/Sub/d.dat"));

    // Add Files to the opened archive: the add-files dialog, then its worker.
    const std::string late = Folder() / "late addition.txt";
    WriteFile(late, "added to the opened archive\n");
    PlayPerson([&] {
        ClickButton(ID_BUTTON_ADD_FILES);
        const std::string chooser = WaitForWindow("Add Files..");
        ReplaceText(chooser, late);
        Keys(chooser, {"Return"});
        const std::string dialog = WaitForWindow("Add file(s) to archive");
        Screenshot("road_12_add_to_opened");
        Keys(dialog, {"Return"});
        EXPECT_TRUE(WaitForWindowGone("Add file(s) to archive", 120));
        EXPECT_TRUE(WaitUntil([&] { return Rows() == 5 && !Model().IsBusy(); }, 60));
    });
    const std::vector<std::string> extended = ListedNames(archive, passPhraseFile);
    EXPECT_EQ(extended.size(), 5u);
    EXPECT_TRUE(Mentions(extended, "late addition.txt"));

    const std::string removedFirst = Cell(0, COL_NAME), removedSecond = Cell(2, COL_NAME);
    const std::string keptFirst = Cell(1, COL_NAME), keptSecond = Cell(3, COL_NAME), keptThird = Cell(4, COL_NAME);
    PlayPerson([&] {
        // Select the first and third rows and Remove them from the archive.
        ClickTwoRows(0, 2);
        ASSERT_TRUE(WaitUntil([&] { return Model().List().SelectedRows() == std::vector<int>{0, 2}; }));
        Screenshot("road_13_two_selected");
        ClickButton(ID_BUTTON_REMOVE);
        const std::string question = WaitForWindow(REMOVAL_QUESTION_CAPTION);
        Keys(question, {"y"});
        const std::string done = WaitForWindow(BUSY_CAPTION);
        Screenshot("road_14_removed");
        Keys(done, {"Return"});
        EXPECT_TRUE(WaitUntil([&] { return Rows() == 3 && !Model().IsBusy(); }));
    });
    const std::vector<std::string> remaining = ListedNames(archive, passPhraseFile);
    EXPECT_EQ(remaining.size(), 3u);
    EXPECT_TRUE(Mentions(remaining, keptThird)) << keptThird;
    EXPECT_TRUE(Mentions(remaining, keptFirst)) << keptFirst;
    EXPECT_TRUE(Mentions(remaining, keptSecond)) << keptSecond;
    EXPECT_FALSE(Mentions(remaining, removedFirst)) << removedFirst;
    EXPECT_FALSE(Mentions(remaining, removedSecond)) << removedSecond;
    EXPECT_EQ(Cell(0, COL_NAME), keptFirst);
    EXPECT_EQ(Cell(1, COL_NAME), keptSecond);
    EXPECT_EQ(Cell(2, COL_NAME), keptThird);
}
