// Opening: the tail test, the integrity check behind the wait dialog, the pass-phrase
// attempts and the list of an opened archive.
#include <algorithm>
#include <atomic>

#include <ostream>

#include "pipeline_fixture.h"
#include "platform/files.h"

namespace {

// Pass phrase of every archive made by MakeArchive; the wrong answers in the scripts differ from
// it.
constexpr char RIGHT[] = "the right one";
constexpr char RETRY[] = "Incorrect passphrase,Please try again";
constexpr char SORRY[] = "Sorry,Incorrect passphrase";

// Adds helpers to build a closed archive, check the no-archive state and look for the wait dialog.
class OpeningTest : public PipelineTest {
protected:
    // A small archive of two files, then the window closed again.
    std::string MakeArchive(const std::string& name) {
        EnterNew(name);
        AddFile(Source("alpha.txt", "alpha"));
        AddFile(Source("beta.txt", "beta"));
        EXPECT_TRUE(Create(RIGHT));
        // Closes the window, so each test starts with no archive open.
        W().OnClose();
        TakeMessages();
        return Root() + name;
    }
    // Checks the state after a refused or cancelled open: no rows, archive buttons disabled,
    // "Create" caption and the bare title.
    void ExpectClosed() {
        EXPECT_EQ(W().Mode(), WindowMode::NoArchive);
        EXPECT_EQ(W().List().RowCount(), 0);
        EXPECT_FALSE(W().ArchiveButtonsEnabled());
        EXPECT_EQ(W().CreateButtonCaption(), "Create");
        EXPECT_EQ(W().Title(), "Quorvel Sealvane 1.0Beta");
    }
    // The integrity check runs behind the wait dialog, so its call in the log shows the check ran.
    bool WaitDialogShown() {
        const auto calls = ui_.PipelineCalls();
        return std::find(calls.begin(), calls.end(), "WaitDialog") != calls.end();
    }
};

// answers are fed in order as dialog result and text; opens and messages give the expected
// outcome.
struct PassPhraseScript {
    const char* name;
    std::vector<std::pair<int, std::string>> answers;  // result, text
    bool opens;
    std::vector<std::string> messages;
};
void PrintTo(const PassPhraseScript& value, std::ostream* out) { *out << value.name; }

class PassPhraseAttempts : public OpeningTest, public ::testing::WithParamInterface<PassPhraseScript> {};

TEST_P(PassPhraseAttempts, UpToThreeAttempts) {
    const PassPhraseScript& script = GetParam();
    const std::string path = MakeArchive("pp.enc");
    ui_.QueueOpenPaths({path});
    // Queues every answer; the window must use all of them and ask for no more.
    for (const auto& [result, text] : script.answers) ui_.QueuePassPhrase(result, text);
    W().OnOpenArchive();
    EXPECT_EQ(TakeMessages(), script.messages);
    if (script.opens) {
        EXPECT_EQ(W().Mode(), WindowMode::OpenedArchive);
        EXPECT_EQ(ListNames(), (std::vector<std::string>{"alpha.txt", "beta.txt"}));
        EXPECT_EQ(W().Title(), "Quorvel Sealvane 1.0Beta - pp.enc");
        EXPECT_EQ(W().CreateButtonCaption(), "Extract");
    } else {
        ExpectClosed();
    }
    // Every answer was asked for, and no more.
    const auto calls = ui_.PipelineCalls();
    // Asking stops after the right phrase, a cancel or the third wrong answer, so the count equals
    // the script's length.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "AskPassPhrase"), static_cast<long>(script.answers.size()));
    ExpectNoUnscriptedCalls();
}

// After a wrong answer the retry text appears, except the third wrong answer, which gives the
// final refusal. A cancel adds no message, and the phrase is checked with letter case.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PassPhraseAttempts,
    ::testing::Values(PassPhraseScript{"RightAtOnce", {{DIALOG_OK, RIGHT}}, true, {}},
                      PassPhraseScript{"RightAtTheSecond", {{DIALOG_OK, "wrong"}, {DIALOG_OK, RIGHT}}, true, {RETRY}},
                      PassPhraseScript{"RightAtTheThird",
                                       {{DIALOG_OK, "a"}, {DIALOG_OK, "b"}, {DIALOG_OK, RIGHT}},
                                       true,
                                       {RETRY, RETRY}},
                      PassPhraseScript{"ThreeWrong",
                                       {{DIALOG_OK, "a"}, {DIALOG_OK, "b"}, {DIALOG_OK, "c"}},
                                       false,
                                       {RETRY, RETRY, SORRY}},
                      PassPhraseScript{"Cancelled", {{DIALOG_CANCEL, ""}}, false, {}},
                      PassPhraseScript{"WrongThenCancelled", {{DIALOG_OK, "x"}, {DIALOG_CANCEL, ""}}, false, {RETRY}},
                      PassPhraseScript{"LetterCaseCounts", {{DIALOG_OK, "THE RIGHT ONE"}, {DIALOG_CANCEL, ""}}, false,
                                       {RETRY}}),
    [](const ::testing::TestParamInfo<PassPhraseScript>& info) { return info.param.name; });

// One kind of damage, made from a good archive's bytes, with the expected refusal text and whether
// the integrity check runs.
struct DamagedFile {
    const char* name;
    // Makes the file to open from a good archive's bytes.
    std::function<std::string(const std::string& good)> damage;
    std::string message;
    bool checksIntegrity;
};
void PrintTo(const DamagedFile& value, std::ostream* out) { *out << value.name; }

class DamagedArchive : public OpeningTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedArchive, IsRefusedWithItsMessage) {
    const DamagedFile& damaged = GetParam();
    // Made with an .exe name, so the bytes include the executable's own part.
    const std::string good = ReadFile(MakeArchive("good.exe"));
    const std::string path = Root() + "damaged.exe";
    ASSERT_TRUE(WriteFile(path, damaged.damage(good)));
    ui_.QueueOpenPaths({path});
    ui_.QueuePassPhrase(DIALOG_OK, RIGHT);  // never asked for: the file is refused first
    W().OnOpenArchive();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{damaged.message});
    // Damage found by the tail test is refused without the wait dialog; damage found only by the
    // integrity check shows it.
    EXPECT_EQ(WaitDialogShown(), damaged.checksIntegrity);
    ExpectClosed();
}

// Toggles the lowest bit of one byte, so the length stays the same.
std::string Flip(std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

// Damages run from too short, through the tail, to the stub, an entry and the final fingerprint
// byte. Only the first two are caught before the integrity check.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedArchive,
    ::testing::Values(
        DamagedFile{"TwentyFiveBytes", [](const std::string& good) { return good.substr(0, 25); },
                    "Not a valid Encrypted File", false},
        DamagedFile{"WrongMagic", [](const std::string& good) { return Flip(good, good.size() - 20); },
                    "Not a valid Encrypted File", false},
        DamagedFile{"ByteOfTheStubChanged", [](const std::string& good) { return Flip(good, 10); },
                    "File had been corrupted", true},
        DamagedFile{"ByteOfAnEntryChanged", [](const std::string& good) { return Flip(good, good.size() - 200); },
                    "File had been corrupted", true},
        DamagedFile{"FingerprintChanged", [](const std::string& good) { return Flip(good, good.size() - 1); },
                    "File had been corrupted", true}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) { return info.param.name; });

// A hand-written archive with an empty directory is refused with the no-files message.
TEST_F(OpeningTest, ArchiveWithoutEntriesIsRefused) {
    // Intact and fingerprinted, but its directory is empty.
    const std::string path = Root() + "empty.enc";
    ASSERT_TRUE(WriteHandArchive(path, {}, ProgramFolder(), RIGHT));
    ui_.QueueOpenPaths({path});
    W().OnOpenArchive();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Archive contains No files Inside"});
    ExpectClosed();
}

TEST_F(OpeningTest, CancelledOpenDialogChangesNothing) {
    const std::string path = MakeArchive("keep.enc");
    ASSERT_TRUE(Open(path, {RIGHT}));
    // An empty path list stands for a cancelled open dialog; the open archive stays as it was.
    ui_.QueueOpenPaths({});
    W().OnOpenArchive();
    EXPECT_EQ(W().Mode(), WindowMode::OpenedArchive);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"alpha.txt", "beta.txt"}));
    ASSERT_FALSE(ui_.FileDialogs().empty());
    const FileDialogRequest request = ui_.FileDialogs().back();
    EXPECT_EQ(request.title, "Open Encrypted File...");
    EXPECT_EQ(request.defaultExtension, "enc");
    // The filter string is compared exactly as the window builds it.
    EXPECT_EQ(request.filter,
              "All Formats (*.exe,*.enc)|*.exe;*.enc|Encrypted Files ( *.enc ) | *.enc|Executables( *.exe ) | *.exe|");
}

// The same three entries are written twice. A file whose name ends in "exe" is listed from entry
// index 2, which leaves only c.txt.
TEST_F(OpeningTest, AnArchiveFileNamedLikeAnExecutableIsListedFromEntryTwo) {
    const std::vector<HandEntry> entries = {{"a.txt", "a", 0}, {"b.txt", "b", 0}, {"c.txt", "c", 0}};
    ASSERT_TRUE(WriteHandArchive(Root() + "hand.enc", entries, ProgramFolder(), RIGHT));
    ASSERT_TRUE(WriteHandArchive(Root() + "handexe", entries, ProgramFolder(), RIGHT));
    ASSERT_TRUE(Open(Root() + "hand.enc", {RIGHT}));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    ASSERT_TRUE(Open(Root() + "handexe", {RIGHT}));
    EXPECT_EQ(ListNames(), std::vector<std::string>{"c.txt"});
}

// Entries show their bare names without folder, ".gz" or ".~en". The folder has no leading
// backslash, the inner separator stays, and the algorithm and delete-original flag come from the
// flags.
TEST_F(OpeningTest, ListShowsNamesAlgorithmsAndFoldersOfTheEntries) {
    const std::string path = Root() + "listed.enc";
    ASSERT_TRUE(WriteHandArchive(path,
                                 {{"\\docs\\report.doc.gz.~en", "x", FLAG_COMPRESSED | FLAG_3DES},
                                  {"plain.txt", "p", 0},
                                  {"\\a\\b\\c.bin.~en", "y", FLAG_DESX | FLAG_DELETE_ORIGINAL}},
                                 ProgramFolder(), RIGHT));
    ASSERT_TRUE(Open(path, {RIGHT}));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"report.doc", "plain.txt", "c.bin"}));
    struct Expected {
        int encrypt;
        const char* algorithm;
        int compress;
        const char* size;
        const char* folder;
        int deleteOriginal;
    };
    // Each stored content is one byte, so the size column reads "1" on every row; a row without
    // encryption shows "NULL".
    const Expected expected[] = {{IMAGE_ON, "3DES", IMAGE_ON, "1", "docs", IMAGE_OFF},
                                 {IMAGE_OFF, "NULL", IMAGE_OFF, "1", "", IMAGE_OFF},
                                 {IMAGE_ON, "DES-X", IMAGE_OFF, "1", "a\\b", IMAGE_ON}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(W().List().GetCell(row, COL_ENCRYPT).image, expected[row].encrypt);
        EXPECT_EQ(W().List().GetCell(row, COL_ALGORITHM).text, expected[row].algorithm);
        EXPECT_EQ(W().List().GetCell(row, COL_COMPRESS).image, expected[row].compress);
        EXPECT_EQ(W().List().GetCell(row, COL_SIZE).text, expected[row].size);
        EXPECT_EQ(W().List().GetCell(row, COL_PATH).text, expected[row].folder);
        EXPECT_EQ(W().List().GetCell(row, COL_DELETE_ORIGINAL).image, expected[row].deleteOriginal);
    }
}

}  // namespace
