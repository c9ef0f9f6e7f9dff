// Removing files from an opened archive and adding files to it: the layout of the new
// archive, and what a failure half-way leaves.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <thread>
#include <chrono>

#include <ostream>

#include "pipeline_fixture.h"
#include "platform/files.h"

namespace {

// Pass phrase for every archive created and reopened in this file.
constexpr char PASS_PHRASE[] = "modify";
constexpr char MODIFIED[] = "Archive has been successfully Modified";
// Fields in the order encrypt, algorithm, compress, delete original: stored as is, with nothing
// deleted.
const RowSpec PLAIN{false, "NULL", false, false};

// Adds helpers that build an opened archive and look for partial files left by a change.
class ModificationTest : public PipelineTest {
protected:
    // An opened archive of plain files with the given names and contents.
    std::string MakeOpened(const std::string& archiveName, const std::vector<std::pair<std::string, std::string>>& files,
                           const RowSpec& spec = PLAIN) {
        // Create leaves the new archive open in the window; the messages of creating it are
        // discarded below.
        EnterNew(archiveName);
        for (const auto& [name, content] : files) AddFile(Source(name, content));
        // The same spec is applied to every row, so all entries are stored alike.
        for (int row = 0; row < W().List().RowCount(); ++row) ApplyRowSpec(W().List(), row, spec);
        EXPECT_TRUE(Create(PASS_PHRASE));
        TakeMessages();
        return Root() + archiveName;
    }
    // True when any path under the test root contains the text it searches for.
    bool LeftoverPartFiles() {
        for (const auto& entry : SnapshotTree(Root()))
            if (entry.find(".part ") != std::string::npos) return true;
        return false;
    }
};

TEST_F(ModificationTest, RemovingTheMiddleEntryMovesTheLaterDataUp) {
    const std::string path = MakeOpened("r.enc", {{"a.txt", std::string(10, 'a')},
                                                  {"b.txt", std::string(20, 'b')},
                                                  {"c.txt", std::string(30, 'c')}});
    const auto before = Entries(path);
    ASSERT_EQ(before.size(), 3u);
    // Offsets count from the start of the data: a at 0, b at 0+10, c at 10+20=30, since plain
    // entries store their bytes unchanged.
    EXPECT_EQ(before[1].dataOffset, 10u);
    EXPECT_EQ(before[2].dataOffset, 30u);
    const size_t oldLength = ReadFile(path).size();

    // Removes list row 1, which is b.txt.
    W().RemoveFromArchive({1});
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{MODIFIED});
    const auto after = Entries(path);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].name, "a.txt");
    EXPECT_EQ(after[0].dataOffset, 0u);
    EXPECT_EQ(after[0].storedSize, 10u);
    EXPECT_EQ(after[1].name, "c.txt");
    EXPECT_EQ(after[1].dataOffset, 10u);
    EXPECT_EQ(after[1].storedSize, 30u);
    // c.txt's 30 bytes were moved up intact, to offset 10.
    EXPECT_EQ(StoredBytes(path, after[1]), std::string(30, 'c'));
    // 20 bytes of data and the record of b.txt (16 bytes and its name) are gone.
    EXPECT_EQ(ReadFile(path).size(), oldLength - 20 - 16 - 5);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"a.txt", "c.txt"}));
    // The rewritten file must still pass the archive check.
    ExpectValidArchive(path);
    EXPECT_FALSE(LeftoverPartFiles());
}

// c moves from offset 30 to 0, and d from 60 to 30: both removed sizes, 10 + 20.
TEST_F(ModificationTest, RemovingAdjacentRowsShiftsLaterOffsetsByBothSizes) {
    const std::string path = MakeOpened("adj.enc", {{"a.txt", std::string(10, 'a')},
                                                    {"b.txt", std::string(20, 'b')},
                                                    {"c.txt", std::string(30, 'c')},
                                                    {"d.txt", std::string(40, 'd')}});
    W().RemoveFromArchive({0, 1});
    const auto after = Entries(path);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].name, "c.txt");
    EXPECT_EQ(after[0].dataOffset, 0u);
    EXPECT_EQ(after[1].dataOffset, 30u);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"c.txt", "d.txt"}));
    ExpectValidArchive(path);
}

// Removing a user file from an executable archive keeps everything before the first user entry's
// data unchanged, and keeps the file runnable.
TEST_F(ModificationTest, RemovingTheFirstRowOfAnExecutableKeepsStubAndLibrariesByteForByte) {
    const std::string path =
        MakeOpened("x.exe", {{"one.txt", "first user file"}, {"two.txt", "second user file"}});
    const auto before = Entries(path);
    // Four entries for two user files; the list shows entries from index 2 on.
    ASSERT_EQ(before.size(), 4u);
    // Bytes up to the data of entry 2 (one.txt) are the part the later comparison keeps.
    const std::string head = ReadFile(path).substr(0, before[2].dataOffset);  // stub and libraries

    // Row 0 is one.txt, stored as entry 2.
    W().RemoveFromArchive({0});
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{MODIFIED});
    const auto after = Entries(path);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].name, "two.txt");
    EXPECT_EQ(ReadFile(path).substr(0, head.size()), head);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"two.txt"});
    ExpectValidArchive(path);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The execute bit survives the rewrite.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);  // still runnable
}

// Selecting every row is refused with one message, and the file stays byte for byte the same.
TEST_F(ModificationTest, TheLastFileOfAnArchiveFileCannotBeRemoved) {
    const std::string path = MakeOpened("last.enc", {{"a.txt", "a"}, {"b.txt", "b"}});
    const std::string bytes = ReadFile(path);
    W().RemoveFromArchive({0, 1});
    EXPECT_EQ(TakeMessages().size(), 1u);
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Adds a folder's file with 2DES and compression. It checks the stored name and flags, the path
// column before and after reopening, and the extracted content.
TEST_F(ModificationTest, AddedFolderFilesKeepTheirFolderPart) {
    const std::string path = MakeOpened("folder.enc", {{"a.txt", "a"}});
    Source("later/new.txt", "new in a folder");
    ui_.QueueFolder(SourceFolder() + "later");
    ui_.QueueAddFileDialog([](CAddFileDlg& dialog) {
        ApplyRowSpec(dialog.list, 0, {true, "2DES", true, false});
        // OnOK starts the add, which finishes later; the loop polls every millisecond until it is
        // done.
        if (!dialog.OnOK()) return false;
        while (!dialog.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    });
    W().OnAddFolder();
    EXPECT_TRUE(TakeMessages().empty());
    const auto entries = Entries(path);
    ASSERT_EQ(entries.size(), 2u);
    // Compression adds ".gz" and encryption adds ".~en" to the stored name, under the folder part.
    EXPECT_EQ(entries[1].name, "\\later\\new.txt.gz.~en");
    EXPECT_EQ(entries[1].flags, FLAG_2DES | FLAG_COMPRESSED);
    // Before reopening the path column shows the stored form; after reopening it shows "later".
    EXPECT_EQ(W().List().GetCell(1, COL_PATH).text, "\\later");
    ExpectValidArchive(path);

    W().OnClose();
    ASSERT_TRUE(Open(path, {PASS_PHRASE}));
    EXPECT_EQ(W().List().GetCell(1, COL_PATH).text, "later");
    const std::string out = NewFolder("out");
    ExtractAll(out);
    EXPECT_EQ(ReadFile(out + "later/new.txt"), "new in a folder");
}

// The source file marked delete original is gone after the add, and its one stored copy extracts
// to the original text.
TEST_F(ModificationTest, AddedFileMarkedDeleteOriginalGoesOnlyOnceStored) {
    const std::string path = MakeOpened("del.enc", {{"a.txt", "a"}});
    const std::string added = Source("gone.txt", "to be destroyed");
    AddToOpened({added}, {RowSpec{true, "DES-X", false, true}});
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_FALSE(plat::FileExists(added));
    ExpectValidArchive(path);
    W().OnClose();
    ASSERT_TRUE(Open(path, {PASS_PHRASE}));
    const std::string out = NewFolder("out");
    ExtractAll(out);
    EXPECT_EQ(ReadFile(out + "gone.txt"), "to be destroyed");
}

// A file that vanishes before it is stored aborts the whole add. The archive bytes, the list and
// the delete-original file all stay as they were.
TEST_F(ModificationTest, AFileThatVanishesBeforeItIsStoredLeavesTheArchiveAsItWas) {
    const std::string path = MakeOpened("vanish.enc", {{"a.txt", "a"}});
    const std::string bytes = ReadFile(path);
    const std::string stays = Source("stays.txt", "stays");
    const std::string vanishes = Source("vanishes.txt", "vanishes");
    AddToOpened({stays, vanishes}, {RowSpec{true, "3DES", true, true}, RowSpec{true, "3DES", true, false}},
                [&](CAddFileDlg&) { std::remove(vanishes.c_str()); });
    const auto messages = TakeMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Couldn't add " + vanishes + ":\nit could not be compressed.");
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadFile(stays), "stays");  // marked Delete Original, never stored
    EXPECT_TRUE(WorkFolderEmptyOrGone());
}

// An algorithm text the program does not know ends the add with "Internal Error". The archive is
// unchanged, and the dialog is released for a later add.
TEST_F(ModificationTest, UnknownAlgorithmTextEndsTheAddCleanly) {
    const std::string path = MakeOpened("alg.enc", {{"a.txt", "a"}});
    const std::string bytes = ReadFile(path);
    const std::string added = Source("odd.txt", "odd");
    AddToOpened({added}, {RowSpec{true, "ROT13", true, true}});
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Internal Error"});
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadFile(added), "odd");
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    // The dialog was released: the next add works.
    AddToOpened({added}, {RowSpec{true, "DES", true, false}});
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"a.txt", "odd.txt"}));
    ExpectValidArchive(path);
}

// Writes beyond a size fail (EFBIG) while it lives: a disk that fills up half-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Keeps the old limits, so the destructor restores both.
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit changes; the hard limit stays as it was.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_ = nullptr;
};

// One failing change: its name and a function that runs it under a size limit.
struct HalfWayFailure {
    const char* name;
    // Runs the change under a size limit; returns the message expected last.
    std::function<std::string(ModificationTest&, CTessarinDlg&, const std::string& added)> run;
};
void PrintTo(const HalfWayFailure& value, std::ostream* out) { *out << value.name; }

// The public members let the non-member parameter lambdas reach fixture helpers through a cast.
class FailureHalfWay : public ModificationTest, public ::testing::WithParamInterface<HalfWayFailure> {
public:
    std::string RootFolder() const { return Root(); }
    void AddUnderLimit(const std::string& added) {
        // The working file fits below the limit; the new archive does not.
        FileSizeLimit limit(101 * 1024);
        AddToOpened({added}, {RowSpec{true, "3DES", false, true}});
    }
};

TEST_P(FailureHalfWay, LeavesTheOldArchiveWholeAndOpenable) {
    const std::string path = MakeOpened("old.enc", {{"one.txt", std::string(3000, '1')}, {"two.bin", PatternBytes(4000, 2)}},
                                        RowSpec{true, "3DES", true, false});
    const std::string bytes = ReadFile(path);
    const std::string added = Source("big.bin", PatternBytes(100 * 1024, 3));
    // The parameter runs the failing change and returns the expected start of the last message.
    const std::string expected = GetParam().run(*this, W(), added);

    const auto messages = TakeMessages();
    ASSERT_FALSE(messages.empty());
    // The fixed text first; the file and the system's reason may follow.
    EXPECT_EQ(messages.back().rfind(expected, 0), 0u) << messages.back();
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"one.txt", "two.bin"}));
    EXPECT_FALSE(LeftoverPartFiles());
    // The added file was marked delete original but never stored, so it must survive.
    EXPECT_EQ(ReadFile(added), PatternBytes(100 * 1024, 3));  // marked Delete Original, never stored

    // Reopening from disk proves the old archive is still whole, not just its list in the window.
    W().OnClose();
    ASSERT_TRUE(Open(path, {PASS_PHRASE}));
    const std::string out = NewFolder("out");
    ExtractAll(out);
    EXPECT_EQ(ReadFile(out + "one.txt"), std::string(3000, '1'));
    EXPECT_EQ(ReadFile(out + "two.bin"), PatternBytes(4000, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FailureHalfWay,
    ::testing::Values(HalfWayFailure{"Add",
                                     [](ModificationTest& test, CTessarinDlg&, const std::string& added) {
                                         // The cast is valid because every test of this suite runs
                                         // on a FailureHalfWay fixture.
                                         static_cast<FailureHalfWay&>(test).AddUnderLimit(added);
                                         // ... followed by the file and "File too large".
                                         return std::string("Internal Error:Couldn't write file:\n");
                                     }},
                      HalfWayFailure{"Remove",
                                     [](ModificationTest& test, CTessarinDlg& window, const std::string&) {
                                         // With a 1000-byte limit, any write past the first 1000
                                         // bytes of a file fails during the rewrite.
                                         FileSizeLimit limit(1000);
                                         window.RemoveFromArchive({0});
                                         // ... followed by the new file beside it and "File too large".
                                         return "Couldn't remove the file(s): " + window.OpenedArchivePath() +
                                                " could not be rewritten and was left unchanged.\n" +
                                                static_cast<FailureHalfWay&>(test).RootFolder() + ".old.enc.";
                                     }}),
    [](const ::testing::TestParamInfo<HalfWayFailure>& info) { return info.param.name; });

}  // namespace
