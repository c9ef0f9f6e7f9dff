// Start-up of the self-decryptor's window: the list, the private folder, the libraries,
// the integrity check and the pass-phrase prompts, and what is left behind however it ends.
#include <sys/stat.h>

#include <set>
#include <sstream>

#include "archive/sefileinfo.h"
#include "bindings/workfolder.h"
#include "platform/files.h"
#include "stub_fixture.h"
#include "test_files.h"

namespace stub_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The second line of every message about a damaged file names the program's file.
const std::string DAMAGED_LINE =
    "\"Holiday Photos.exe\" looks damaged or incompletely downloaded. Please get the file again.";

// Lines of /proc/self/maps, each a mapping with a file name.
std::vector<std::string> MappedFiles() {
    // A /proc/self/maps line ends in a pathname when the mapping has one. Taking everything from
    // the first slash keeps that path. Lines without a slash, such as anonymous mappings, are
    // dropped.
    std::vector<std::string> files;
    std::istringstream maps(ReadFile("/proc/self/maps"));
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash != std::string::npos) files.push_back(line.substr(slash));
    }
    return files;
}

// This is a prefix match, because rfind at position 0 only finds the folder at the start of the
// path; every mapped file under that path is kept.
std::vector<std::string> MappedFilesBelow(const std::string& folder) {
    std::vector<std::string> below;
    for (const auto& file : MappedFiles())
        if (file.rfind(folder, 0) == 0) below.push_back(file);
    return below;
}

// Libraries mapped from in-memory files: their distinct inodes.
size_t LibrariesInMemory() {
    // This counts libraries, not mappings. One library is mapped in several segments, each on its
    // own line, but they share a device and inode. So the set of "device:inode" keys grows by one
    // per library held in an in-memory file.
    std::set<std::string> inodes;
    std::istringstream maps(ReadFile("/proc/self/maps"));
    for (std::string line; std::getline(maps, line);) {
        if (line.find(" /memfd:") == std::string::npos) continue;
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode;
        // A maps line gives the address range, permissions, offset, device and inode in that
        // order; the pathname after them is not needed here.
        fields >> range >> permissions >> offset >> device >> inode;
        inodes.insert(device + ":" + inode);
    }
    return inodes.size();
}

// Rows run newest first. The three user files are entries 2, 3 and 4, and the two entries before
// them are not listed. So row 0 is entry 4 ("cat") and row 2 is entry 2, as EntryForRow traces
// with 4 - row.
TEST_F(StubTest, ListsUserFilesNewestFirstWithDisplayNamesSizesAndFolders) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{
        {"", "first.txt", "one", 0},
        {"\\docs\\2000\\", "report.doc", "two two", FLAG_COMPRESSED | FLAG_3DES},
        {"\\pics\\", "cat", "three", FLAG_DES},
    }));
    ASSERT_TRUE(StartWithPassPhrase());
    const auto& rows = Window().Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].fileName, "cat");
    EXPECT_EQ(rows[0].folder, "pics");
    // A name without a dot shows the whole name as its extension, here "cat"; "report.doc" shows
    // ".doc" with its dot.
    EXPECT_EQ(rows[0].extension, "cat");
    EXPECT_EQ(rows[0].size, "12");  // 5 bytes padded to 8, then the 4-byte length
    EXPECT_EQ(rows[1].fileName, "report.doc");
    EXPECT_EQ(rows[1].folder, "docs\\2000");
    EXPECT_EQ(rows[1].extension, ".doc");
    EXPECT_EQ(rows[2].fileName, "first.txt");
    EXPECT_EQ(rows[2].folder, "");
    // An entry neither compressed nor encrypted shows its own length, 3 for "one".
    EXPECT_EQ(rows[2].size, "3");
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Window().EntryForRow(row), 4 - row);
    // A row past the end maps to -1.
    EXPECT_EQ(Window().EntryForRow(3), -1);
}

TEST_F(StubTest, ChecksIntegrityFirstThenAcceptsThePassPhraseAtTheSecondAttempt) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{{"", "a.txt", "abc", FLAG_3DES | FLAG_COMPRESSED}}));
    ui.QueuePassPhrase(DIALOG_OK, "wrong");
    ui.QueuePassPhrase(DIALOG_OK, PASS_PHRASE);
    // The count is taken before Start, so the +2 below isolates this run's two libraries from any
    // that earlier tests in the same process left loaded.
    const size_t librariesBefore = LibrariesInMemory();
    ASSERT_TRUE(Window().Start());
    // Each library is loaded once for the run, whatever the commands call.
    EXPECT_EQ(LibrariesInMemory(), librariesBefore + 2);
    EXPECT_THAT(ui.PipelineCalls(), ElementsAre("WaitDialog", "AskPassPhrase", "AskPassPhrase"));
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("Incorrect passphrase,Please try again"));

    // The work folder lies in a folder of this process's own, not in the shared folder.
    const std::string folder = Window().PrivateFolder();
    ASSERT_FALSE(folder.empty());
    // The private folder must start with the fixture's temp path, and its permission bits must be
    // exactly 0700.
    EXPECT_EQ(folder.rfind(temp, 0), 0u);
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    // Masking with 0777 drops the file-type and special bits, so only owner, group and other
    // permissions are compared.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // The libraries never touch the disk: nothing of them lies below the temporary folder,
    // and no file there is mapped into the process.
    for (const auto& item : Listing(temp)) EXPECT_EQ(item.find(".dll"), std::string::npos) << item;
    // Nothing below temp is mapped, so the libraries came from memory and not from files there.
    EXPECT_THAT(MappedFilesBelow(temp), IsEmpty());
    EXPECT_EQ(Window().WorkFolder().rfind(folder, 0), 0u);
    EXPECT_TRUE(plat::FolderExists(Window().WorkFolder()));

    Window().destinationFolder = destination;
    Window().ExtractAll();
    Window().Extract({0});
    EXPECT_EQ(ReadFile(destination + "a.txt"), "abc");
    // The count is still +2 after extraction, so extracting loaded no library again.
    EXPECT_EQ(LibrariesInMemory(), librariesBefore + 2);
    Window().End();
    // After End, nothing the run made remains below temp, the private folder included.
    EXPECT_THAT(Listing(temp), IsEmpty());
}

// The third wrong phrase ends the run with a different message. The fourth queued phrase stays
// unused, PromptCount stops at 3, and temp is left empty.
TEST_F(StubTest, EndsAfterThreeWrongPassPhrasesAndLeavesNothing) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{{"", "a.txt", "abc", FLAG_DES}}));
    for (const char* wrong : {"one", "two", "three"}) ui.QueuePassPhrase(DIALOG_OK, wrong);
    ui.QueuePassPhrase(DIALOG_OK, PASS_PHRASE);  // never asked for
    EXPECT_FALSE(Window().Start());
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("Incorrect passphrase,Please try again",
                                               "Incorrect passphrase,Please try again", "Sorry,Incorrect passphrase"));
    EXPECT_EQ(Window().PromptCount(), 3);
    EXPECT_THAT(Listing(temp), IsEmpty());
}

// Cancel makes Start return false with only the first attempt's message. No message follows the
// cancel itself.
TEST_F(StubTest, CancelAtTheSecondPromptEndsWithoutAMessage) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{{"", "a.txt", "abc", 0}}));
    ui.QueuePassPhrase(DIALOG_OK, "wrong");
    ui.QueuePassPhrase(DIALOG_CANCEL);
    EXPECT_FALSE(Window().Start());
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("Incorrect passphrase,Please try again"));
    EXPECT_THAT(Listing(temp), IsEmpty());
}

TEST_F(StubTest, AnEmptyPassPhraseIsAnOrdinaryPassPhrase) {
    // The hand archive is rebuilt with "" as its pass phrase. This must happen before the file is
    // written, so the empty string typed at the prompt is the right one.
    hand = std::make_unique<HandArchive>(SEALVANE_BIN_DIR, "", scratch / "handwork/");
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<HandEntry>{{"a.txt", "abc", 0}}));
    ui.QueuePassPhrase(DIALOG_OK, "");
    EXPECT_TRUE(Window().Start());
    EXPECT_THAT(ui.MessageTexts(), IsEmpty());
}

// There are three files without an archive: the bare stub, an empty file, and the stub followed by
// the magic alone.
TEST_F(StubTest, AFileWithoutAnArchiveEndsBeforeAnyPrompt) {
    const std::vector<std::string> bareFiles = {
        std::string(STUB_BYTES),
        "",
        std::string(STUB_BYTES) + "KOVtar0100",  // magic where the trailer would start, nothing else
    };
    for (const auto& bytes : bareFiles) {
        SCOPED_TRACE(bytes.size());
        // ui and window are reset each round so messages, calls and the window belong to this file
        // only.
        ui.Clear();
        window.reset();
        ASSERT_TRUE(WriteFile(program, bytes));
        EXPECT_FALSE(Window().Start());
        EXPECT_THAT(ui.MessageTexts(), ElementsAre("Archive contains No files Inside\n" + DAMAGED_LINE));
        // The message comes before any WaitDialog, so these files are turned away before the
        // integrity-check stage.
        EXPECT_THAT(ui.PipelineCalls(), IsEmpty());  // no wait dialog, no prompt in any round
        EXPECT_THAT(Listing(temp), IsEmpty());
    }
}

// A file carrying only the two support libraries still passes the check and the prompt. The empty
// list is then reported once.
TEST_F(StubTest, OnlyTheTwoLibrariesGiveAnEmptyListAfterItsMessage) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{}));
    ASSERT_TRUE(StartWithPassPhrase());
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("Archive contains no files"));
    EXPECT_THAT(ui.PipelineCalls(), ElementsAre("WaitDialog", "AskPassPhrase"));
    EXPECT_EQ(Window().RowCount(), 0);
    // Extract All is disabled, and calling it anyway writes nothing and adds no pipeline call.
    EXPECT_FALSE(Window().CommandEnabled(IDC_EXTRACT_ALL));
    Window().ExtractAll();
    EXPECT_THAT(Listing(destination), IsEmpty());
    EXPECT_THAT(ui.PipelineCalls(), ElementsAre("WaitDialog", "AskPassPhrase"));
}

TEST_F(StubTest, AChangedByteAnywhereStopsAfterTheCorruptionMessage) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{
        {"\\docs\\", "a.txt", std::string(3000, 'a'), FLAG_COMPRESSED | FLAG_DESX},
        {"", "b.bin", "plain bytes", 0},
    }));
    const std::string good = ReadFile(program);
    // sizeof counts the string literal's terminating zero, hence the - 1. The stub, then the
    // engine library, then the compression library start the file, so their sizes place the
    // changed bytes inside each.
    const size_t stub = sizeof STUB_BYTES - 1;
    const size_t size = good.size();
    const size_t engine = ReadFile(std::string(SEALVANE_BIN_DIR) + "/" + ENGINE_LIBRARY).size();
    const size_t compression = ReadFile(std::string(SEALVANE_BIN_DIR) + "/" + COMPRESSION_LIBRARY).size();
    struct Change {
        size_t position;
        const char* where;
    };
    const Change changes[] = {
        {0, "first byte of the stub"},
        {stub - 1, "last byte of the stub"},
        {stub + engine / 2, "a byte of the engine library's code"},
        {stub + engine - 1, "last byte of the engine library (its section table)"},
        {stub + engine + compression / 2, "a byte of the compression component"},
        {size - 78 - 30, "a name in the directory"},
        {size - 70, "the pass-phrase fingerprint"},
        {size - 40, "the wrapped session key"},
        {size - 1, "the stored file fingerprint"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.where);
        std::string bytes = good;
        // XOR with 0x20 flips one bit, so each variant differs from the good file in exactly one
        // byte.
        bytes[change.position] = static_cast<char>(bytes[change.position] ^ 0x20);
        ASSERT_TRUE(WriteFile(program, bytes));
        ui.Clear();
        window.reset();
        ui.QueuePassPhrase(DIALOG_OK, PASS_PHRASE);
        // Both counts are taken before Start, so the checks after it concern this round only.
        const size_t callsBefore = ui.PipelineCalls().size();
        const size_t librariesBefore = LibrariesInMemory();
        EXPECT_FALSE(Window().Start());
        EXPECT_THAT(ui.MessageTexts(), ElementsAre("Correcpted File:\n" + DAMAGED_LINE));
        // Nothing carried in the damaged file was loaded.
        EXPECT_EQ(LibrariesInMemory(), librariesBefore);
        // Checked before the prompt: no pass phrase is asked for a damaged file.
        const auto calls = ui.PipelineCalls();
        // Exactly one call is added, the wait dialog, so no prompt was shown.
        ASSERT_EQ(calls.size(), callsBefore + 1);
        EXPECT_EQ(calls.back(), "WaitDialog");
        EXPECT_THAT(Listing(temp), IsEmpty());
    }
}

TEST_F(StubTest, EndRemovesTheLibrariesAndAWorkFolderThatStillHoldsFiles) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{{"", "a.txt", "abc", 0}}));
    ASSERT_TRUE(StartWithPassPhrase());
    ASSERT_TRUE(WriteFile(Window().WorkFolder() + "left over", "plaintext"));
    // Destroying the window without End must still remove the work folder, although a file was
    // added to it after Start.
    window.reset();  // the window object goes however the program ends
    EXPECT_THAT(Listing(temp), IsEmpty());
}

TEST_F(StubTest, AFolderLeftByAKilledSelfDecryptorIsSweptAtStart) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{{"", "a.txt", "abc", 0}}));
    // What a killed run leaves: its private folder with the libraries, a plaintext working
    // copy and a marker nobody holds any more.
    const std::string dead = temp + "vasDEAD01/";
    ASSERT_TRUE(WriteFile(dead + ENGINE_LIBRARY, "library"));
    ASSERT_TRUE(WriteFile(dead + "work/a.txt", "plaintext"));
    ASSERT_TRUE(WriteFile(dead + WORK_FOLDER_MARKER, ""));
    // Mode 0700 gives the leftover folder the permissions a private folder of this user has.
    ASSERT_EQ(chmod(dead.c_str(), 0700), 0);
    ASSERT_TRUE(StartWithPassPhrase());
    // The sweep happens during Start, before End is ever called.
    EXPECT_FALSE(PathExists(dead));
    Window().End();
    EXPECT_THAT(Listing(temp), IsEmpty());
}

TEST_F(StubTest, HelpNamesTheProgramFileInLowerCase) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{{"", "a.txt", "abc", 0}}));
    // Help needs no Start or pass phrase. Only the start of its text is checked, with rfind at
    // position 0, and the program's file name appears there in lower case.
    Window().Help();
    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Quorvel Self Decryptor Ver1.0");
    EXPECT_EQ(messages[0].text.rfind("To Extract all the files in \"holiday photos.exe\" Press \"Extract All\"\n", 0), 0u);
}

}  // namespace
}  // namespace stub_test
