// Extract and Extract All of the self-decryptor's window on real self-decrypting files:
// what lands in the destination, the overwrite question, Cancel, the progress window and
// the work folder after every command.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "archive/sefileinfo.h"
#include "platform/files.h"
#include "stub_fixture.h"
#include "test_bytes.h"
#include "test_files.h"

namespace stub_test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every way a file can be stored, with and without folders.
const std::vector<UserFile>& MixedFiles() {
    // Index 0 is plain.txt and index 3 is report.doc, which later tests read by index; rows show
    // these in reverse, so row i is entry 6 - i.
    static const std::vector<UserFile> files = {
        {"", "plain.txt", "stored as it is\n", 0},
        {"", "packed.log", std::string(5000, 'x') + "end", FLAG_COMPRESSED},
        {"\\docs\\", "des.bin", PatternBytes(1001, 1), FLAG_DES},
        {"\\docs\\2000\\", "report.doc", PatternBytes(4099, 2), FLAG_COMPRESSED | FLAG_3DES},
        {"\\docs\\2000\\", "desx.dat", PatternBytes(8, 3), FLAG_DESX},
        {"\\pics\\", "two.key", PatternBytes(17, 4), FLAG_2DES | FLAG_COMPRESSED},
        {"", "empty", "", FLAG_COMPRESSED | FLAG_DES},
    };
    return files;
}

// Covers every storage kind, plus folders, in one Extract All.
TEST_F(StubTest, ExtractAllPutsEveryFileByteForByteIntoItsFolder) {
    ASSERT_TRUE(WriteSelfDecryptingFile(MixedFiles()));
    ASSERT_TRUE(StartWithPassPhrase());
    // Extraction must create the missing folders and add the separator itself.
    Window().destinationFolder = scratch / "new/deeper";  // missing, no trailing separator
    Window().ExtractAll();
    for (const auto& file : MixedFiles()) {
        SCOPED_TRACE(RelativePath(file));
        const std::string path = scratch / "new/deeper/" + RelativePath(file);
        EXPECT_TRUE(plat::FileExists(path));
        EXPECT_EQ(ReadFile(path), file.content);
    }
    EXPECT_THAT(ui.MessageTexts(), IsEmpty());
    EXPECT_FALSE(plat::FolderExists(Window().WorkFolder()));
    // Each phase shows its process label: extracting, decrypting, uncompressing, then deleting the
    // working files.
    EXPECT_THAT(ui.ProgressLabels(), Contains("process: Extracting Files"));
    EXPECT_THAT(ui.ProgressLabels(), Contains("process: Decrypting Files..."));
    EXPECT_THAT(ui.ProgressLabels(), Contains("process: Uncompressing Files..."));
    EXPECT_THAT(ui.ProgressLabels(), Contains("process: Deleting temporary Files.."));
    EXPECT_THAT(ui.ProgressLabels(), Contains("file: \\docs\\2000\\report.doc"));  // copied: stored name less suffixes

    // A second command makes the work folder again.
    Window().ExtractAll();
    // With overwriteWithoutPrompting set by default, the second run replaces the files silently
    // and needs a fresh work folder.
    EXPECT_EQ(ReadFile(scratch / "new/deeper/docs/2000/report.doc"), MixedFiles()[3].content);
    EXPECT_THAT(ui.MessageTexts(), IsEmpty());
}

TEST_F(StubTest, ExtractTakesOnlyTheSelectedRows) {
    ASSERT_TRUE(WriteSelfDecryptingFile(MixedFiles()));
    ASSERT_TRUE(StartWithPassPhrase());
    // Rows list the newest entry first: row 0 is "empty", row 3 "report.doc", row 6 "plain.txt".
    ASSERT_EQ(Window().Rows()[3].fileName, "report.doc");
    ASSERT_EQ(Window().Rows()[6].fileName, "plain.txt");
    // Selection order 6, 3 does not matter; only the two files and the folders report.doc needs
    // are written.
    Window().Extract({6, 3});
    EXPECT_THAT(Listing(destination), ElementsAre("docs/", "docs/2000/", "docs/2000/report.doc", "plain.txt"));
    EXPECT_EQ(ReadFile(destination + "docs/2000/report.doc"), MixedFiles()[3].content);
    EXPECT_EQ(ReadFile(destination + "plain.txt"), MixedFiles()[0].content);
    // Extract labels the process with each stored name, which carries .gz then .~en for a
    // compressed, encrypted entry, and uses its own cleanup label.
    EXPECT_THAT(ui.ProgressLabels(), Contains("process: \\docs\\2000\\report.doc.gz.~en"));
    EXPECT_THAT(ui.ProgressLabels(), Contains("process: Removing temporary files"));
    EXPECT_FALSE(plat::FolderExists(Window().WorkFolder()));
}

TEST_F(StubTest, ExtractWithoutASelectionOnlySaysSo) {
    ASSERT_TRUE(WriteSelfDecryptingFile(MixedFiles()));
    ASSERT_TRUE(StartWithPassPhrase());
    // before captures the host calls so far, so any progress window would show as a difference.
    const auto before = ui.PipelineCalls();
    Window().Extract({});
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("Please Select the file(s) you want to Extract"));
    EXPECT_EQ(ui.PipelineCalls(), before);  // no progress window
    EXPECT_THAT(Listing(destination), IsEmpty());
}

// Existing files under each kind of storage, with the check box cleared.
TEST_F(StubTest, OverwriteQuestionNoKeepsAndYesReplacesTheExistingFile) {
    // One entry per storage kind, two of them in a sub-folder.
    const std::vector<UserFile> files = {
        {"", "plain.txt", "new plain", 0},
        {"", "packed.txt", "new packed", FLAG_COMPRESSED},
        {"\\sub\\", "secret.txt", "new secret", FLAG_DES},
        {"\\sub\\", "both.txt", "new both", FLAG_COMPRESSED | FLAG_3DES},
    };
    ASSERT_TRUE(WriteSelfDecryptingFile(files));
    ASSERT_TRUE(StartWithPassPhrase());
    // Cleared, so each existing file raises the question.
    Window().overwriteWithoutPrompting = false;
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        for (const auto& file : files) {
            SCOPED_TRACE(file.fileName + (answer == MsgAnswer::Yes ? " Yes" : " No"));
            ASSERT_TRUE(WriteFile(destination + RelativePath(file), "old bytes\0kept"));
            ui.Clear();
            // One queued answer per Extract: exactly one question is expected.
            ui.QueueAnswer(answer);
            // Rows are ordered newest first, so the row is found by name.
            int row = 0;
            while (Window().Rows()[row].fileName != file.fileName) ++row;
            Window().Extract({row});
            const auto messages = ui.Messages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "Overwrite existing file?");
            // The question's caption names the file it concerns.
            EXPECT_EQ(messages[0].caption, file.fileName);
            EXPECT_EQ(ReadFile(destination + RelativePath(file)),
                      answer == MsgAnswer::Yes ? file.content : std::string("old bytes\0kept"));
            // The work folder goes whether the answer kept or replaced the file.
            EXPECT_FALSE(plat::FolderExists(Window().WorkFolder()));
        }
    }
}

// overwriteWithoutPrompting starts true (see the last test), so there is no question and no
// message.
TEST_F(StubTest, WithTheCheckBoxSetExistingFilesAreReplacedWithoutAQuestion) {
    ASSERT_TRUE(WriteSelfDecryptingFile(MixedFiles()));
    ASSERT_TRUE(StartWithPassPhrase());
    for (const auto& file : MixedFiles()) ASSERT_TRUE(WriteFile(destination + RelativePath(file), "old"));
    Window().ExtractAll();
    EXPECT_THAT(ui.MessageTexts(), IsEmpty());
    for (const auto& file : MixedFiles()) EXPECT_EQ(ReadFile(destination + RelativePath(file)), file.content);
}

// Entries run one by one: Cancel while the first compressed entry is uncompressed keeps the
// entry before it and leaves that one and every later one out.
TEST_F(StubTest, CancelStopsInTheCurrentEntryAndCleansUp) {
    ASSERT_TRUE(WriteSelfDecryptingFile(MixedFiles()));
    ASSERT_TRUE(StartWithPassPhrase());
    // The scripted host presses Cancel once the process label becomes this text.
    ui.CancelWhenLabelShows("Uncompressing Files...");
    Window().ExtractAll();
    // The queued cancel was used, so the run did reach uncompressing.
    EXPECT_EQ(ui.PendingCancels(), 0u);
    // plain.txt, the first entry, is done before the cancel; packed.log is the entry being
    // uncompressed, and des.bin comes after.
    EXPECT_EQ(ReadFile(destination + "plain.txt"), "stored as it is\n");
    EXPECT_FALSE(plat::FileExists(destination + "packed.log"));
    EXPECT_FALSE(plat::FileExists(destination + "docs/des.bin"));
    EXPECT_FALSE(plat::FolderExists(Window().WorkFolder()));
    // Cancel shows no message and leaves the window idle.
    EXPECT_THAT(ui.MessageTexts(), IsEmpty());
    EXPECT_FALSE(Window().Busy());
}

TEST_F(StubTest, ADestinationThatIsNoFolderPathIsRefusedWithAMessage) {
    ASSERT_TRUE(WriteSelfDecryptingFile(MixedFiles()));
    ASSERT_TRUE(StartWithPassPhrase());
    ASSERT_TRUE(WriteFile(scratch / "a file", "x"));
    // A relative path and an empty one are invalid; a path below a plain file cannot be created.
    const struct {
        std::string folder;
        const char* text;
    } cases[] = {
        {"relative/out", "is invalid. Please reenter."},
        {"", "is invalid. Please reenter."},
        {scratch / "a file/below", "can not be created. Please double check."},
    };
    // Counts host calls up front; refused destinations must add none, so no progress window opens.
    const size_t callsBefore = ui.PipelineCalls().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ui.Clear();
        Window().destinationFolder = c.folder;
        Window().ExtractAll();
        const auto texts = ui.MessageTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(c.text), std::string::npos);
        EXPECT_EQ(ui.PipelineCalls().size(), callsBefore);  // no progress window
    }
}

// Removing the temporary files steps the bars once per working file left behind: here the
// compressed entry's and the encrypted entry's stored copies (100 / (2 n) = 25 each).
TEST_F(StubTest, EveryWorkingFileDeletedStepsTheProgress) {
    // With n = 2 entries, each deleted working file steps the bar by 100 / 4 = 25, and the two
    // copies bring it to 50.
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{{"", "x.txt", "packed", FLAG_COMPRESSED},
                                                              {"", "y.txt", "secret", FLAG_3DES}}));
    ASSERT_TRUE(StartWithPassPhrase());
    Window().ExtractAll();
    // -1 stays if no frame carries the deleting label, which fails the check.
    int lastPosition = -1;
    for (const auto& frame : ui.ProgressFrames())
        if (frame.processLabel == "Deleting temporary Files..") lastPosition = frame.processBar.position;
    EXPECT_EQ(lastPosition, 50);
    EXPECT_EQ(ReadFile(destination + "x.txt"), "packed");
    EXPECT_EQ(ReadFile(destination + "y.txt"), "secret");
}

// The rows name entries of the file start-up read: another file at the same name (with
// its own keys and entries) is never extracted from.
TEST_F(StubTest, AFileReplacedAfterStartUpIsNotExtractedFrom) {
    ASSERT_TRUE(WriteSelfDecryptingFile(MixedFiles()));
    ASSERT_TRUE(StartWithPassPhrase());
    // Larger, so that every entry the rows name still lies inside it.
    std::vector<UserFile> other = {{"", "big.bin", PatternBytes(20000, 9), 0}};
    // Prepending big.bin shifts every old entry within the new file.
    other.insert(other.end(), MixedFiles().begin(), MixedFiles().end());
    ASSERT_TRUE(WriteSelfDecryptingFile(other));
    Window().ExtractAll();
    Window().Extract({0, 6});
    // Extract All and Extract of rows 0 and 6 each fail with one message naming the top row's
    // file.
    const std::string failed = "Error occured: Couldn't Extract file(s)\n";
    const std::string topRow = Window().Rows()[0].fileName;
    EXPECT_THAT(ui.MessageTexts(), ElementsAre(failed + topRow, failed + topRow));
    // Nothing reaches the destination, and the work folder is removed after each failure.
    EXPECT_THAT(Listing(destination), IsEmpty());
    EXPECT_FALSE(plat::FolderExists(Window().WorkFolder()));
}

TEST_F(StubTest, BrowseTakesThePickedFolderAndCancelKeepsTheOldOne) {
    ASSERT_TRUE(WriteSelfDecryptingFile(MixedFiles()));
    Window().destinationFolder = "/kept";
    // An empty folder from the picker counts as Cancel: Browse returns false and keeps the old
    // destination.
    ui.QueueFolder("");
    EXPECT_FALSE(Window().Browse());
    EXPECT_EQ(Window().destinationFolder, "/kept");
    ui.QueueFolder("/picked/folder");
    EXPECT_TRUE(Window().Browse());
    EXPECT_EQ(Window().destinationFolder, "/picked/folder");
    // The host's call log records the picker's texts.
    EXPECT_THAT(ui.PipelineCalls(), Contains("ChooseFolder Select Folder|Extract to the folder "));
}

TEST_F(StubTest, TheDestinationStartsBesideTheProgramNamedAfterIt) {
    ASSERT_TRUE(WriteSelfDecryptingFile(MixedFiles()));
    EXPECT_EQ(Window().destinationFolder, scratch / "Holiday Photos/");
    // Overwriting without a question is the default the other tests rely on.
    EXPECT_TRUE(Window().overwriteWithoutPrompting);
}

}  // namespace
}  // namespace stub_test

namespace stub_test {
namespace {

// A plain entry that cannot be placed is named with the system's reason; the entries
// after it are extracted all the same, by both commands.
TEST_F(StubTest, APlainEntryThatCannotBePlacedIsNamedAndTheRestExtracted) {
    // 300 bytes pass the 255-byte name limit common to Linux file systems, so the system reports
    // File name too long.
    const std::string longName(300, 'n');
    struct Case {
        const char* why;
        UserFile blocked;
        std::function<void()> block;
        std::string named;
    };
    // A file named sub, an over-long name and a read-only ro folder each stop one entry in a
    // different way.
    const Case cases[] = {
        {"a file where its sub-folder goes", {"\\sub\\", "x.txt", "x", 0},
         [&] { WriteFile(destination + "sub", "in the way"); }, destination + "sub: Not a directory"},
        {"a name too long", {"", longName, "x", 0}, nullptr, destination + longName + ": File name too long"},
        {"a read-only sub-folder", {"\\ro\\", "x.txt", "x", 0},
         [&] {
             plat::CreateFolderTree(destination + "ro/");
             chmod((destination + "ro").c_str(), 0500);
         },
         destination + "ro/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Root ignores the 0500 mode, so the read-only case cannot fail for it.
        if (geteuid() == 0 && c.blocked.folderPart == "\\ro\\") continue;  // root writes there anyway
        // The blocked entry sits between an encrypted entry and a plain and a compressed one, all
        // of which must still land.
        const std::vector<UserFile> files = {{"", "first.txt", "1", FLAG_DES}, c.blocked,
                                             {"", "after.txt", "3", 0}, {"", "last.txt", "4", FLAG_COMPRESSED}};
        ASSERT_TRUE(WriteSelfDecryptingFile(files));
        ASSERT_TRUE(StartWithPassPhrase());
        for (const bool all : {true, false}) {
            ui.Clear();
            // A fresh destination for each command, so files from the previous run cannot pass the
            // checks.
            std::filesystem::remove_all(destination);
            ASSERT_TRUE(plat::CreateFolderTree(destination));
            if (c.block) c.block();
            if (all) Window().ExtractAll();
            else Window().Extract({0, 1, 2, 3});
            const auto texts = ui.MessageTexts();
            ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
            // The single message opens with the heading, then the path with the system's reason,
            // or the ro folder's path.
            EXPECT_EQ(texts[0].rfind("Error occured: Couldn't Extract file(s)\n" + c.named, 0), 0u) << texts[0];
            EXPECT_EQ(ReadFile(destination + "first.txt"), "1");
            EXPECT_EQ(ReadFile(destination + "after.txt"), "3");
            EXPECT_EQ(ReadFile(destination + "last.txt"), "4");
            // Gives write permission back so the next remove_all can empty ro; where ro does not
            // exist, the call just fails.
            chmod((destination + "ro").c_str(), 0700);
        }
        // Drops the window before the next case writes a new file and starts over.
        window.reset();
    }
}

}  // namespace
}  // namespace stub_test
