// Where the self-decryptor proposes to put the files and which folders it refuses: never
// one another user can write to or owns, so nobody else can read, plant or swap the files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "archive/sefileinfo.h"
#include "platform/files.h"
#include "stub/destinationsafety.h"
#include "stub_fixture.h"
#include "test_files.h"

namespace stub_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// chown to this id needs root, so the cases that use it skip otherwise.
constexpr uid_t OTHER_USER = 65534;  // nobody: a user who is not the recipient

bool IsRoot() { return geteuid() == 0; }

// A folder with exactly this mode, owned by us or by another user.
bool MakeFolder(const std::string& path, mode_t mode, bool otherOwner = false) {
    // chmod after creation gives the exact mode regardless of the umask; any failing step returns
    // false.
    if (!plat::CreateFolderTree(path) || chmod(path.c_str(), mode) != 0) return false;
    // Ownership goes to OTHER_USER, group included, only when asked.
    return !otherOwner || chown(path.c_str(), OTHER_USER, OTHER_USER) == 0;
}

// One proposal case: the parent's mode and owner, an existing other-owned folder at the proposed
// name, and whether the proposal should stay beside the program.
struct ProposalCase {
    const char* what;
    mode_t parentMode;
    bool parentOtherOwner;
    bool besideExistsForAnother;  // a folder of the proposed name, another user's
    bool expectBeside;
};

void PrintTo(const ProposalCase& c, std::ostream* out) { *out << c.what; }

class DefaultDestinationTest : public ::testing::TestWithParam<ProposalCase> {};

// Whatever folder is proposed, beside the program or in home, SafetyOfFolderOrParent must judge it
// Safe.
TEST_P(DefaultDestinationTest, BesideTheProgramOnlyWhereNobodyElseCanWrite) {
    const ProposalCase& c = GetParam();
    if ((c.parentOtherOwner || c.besideExistsForAnother) && !IsRoot()) GTEST_SKIP() << "needs root to give a folder away";
    ScratchFolder scratch("dst");
    const std::string parent = scratch / "downloads";
    const std::string home = scratch / "home/";
    ASSERT_TRUE(MakeFolder(home, 0700));
    // The beside folder is made first, which creates the parent; the line after the block then
    // sets the parent's exact mode and owner.
    if (c.besideExistsForAnother) {
        ASSERT_TRUE(MakeFolder(parent + "/Report 2026", 0755, true));
    }
    ASSERT_TRUE(MakeFolder(parent, c.parentMode, c.parentOtherOwner));
    // The stored program name ends in upper-case .EXE, and the expectation shows it is still
    // dropped.
    const std::string proposed = DefaultDestination(parent + "/Report 2026.EXE", home);
    // Falls back to home + "Report 2026/" when the parent is writable by group or all (sticky or
    // not), is owned by another user, or when another user's folder already has the name.
    EXPECT_EQ(proposed, c.expectBeside ? parent + "/Report 2026/" : home + "Report 2026/");
    const FolderSafety safety = SafetyOfFolderOrParent(proposed);
    // The cast prints the enum value when the check fails.
    EXPECT_TRUE(safety == FolderSafety::Safe) << static_cast<int>(safety);
}

// Only the private and 0755 folders of our own get the beside proposal.
INSTANTIATE_TEST_SUITE_P(
    Folders, DefaultDestinationTest,
    ::testing::Values(ProposalCase{"private folder", 0700, false, false, true},
                      ProposalCase{"readable by all, written by us", 0755, false, false, true},
                      ProposalCase{"group can write", 0775, false, false, false},
                      ProposalCase{"everybody can write", 0777, false, false, false},
                      ProposalCase{"shared like /tmp (sticky, everybody writes)", 01777, false, false, false},
                      ProposalCase{"another user's folder", 0755, true, false, false},
                      ProposalCase{"the name is taken by another user's folder", 0700, false, true, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A trailing .exe is dropped, and only the last one (a.b.exe gives a.b). Without it, " files" is
// added, so the folder never has the program's own path.
TEST(DefaultDestinationName, IsTheProgramNameLessExeAndNeverTheProgramItself) {
    ScratchFolder scratch("dst");
    EXPECT_EQ(DefaultDestination(scratch / "Holiday.exe", "/home/x"), scratch / "Holiday/");
    EXPECT_EQ(DefaultDestination(scratch / "Holiday", "/home/x"), scratch / "Holiday files/");
    EXPECT_EQ(DefaultDestination(scratch / "a.b.exe", "/home/x"), scratch / "a.b/");
}

TEST_F(StubTest, ExtractAllWithTheDefaultDestinationWritesNothingIntoTheSharedTemporaryFolder) {
    // The process id keeps the names in /tmp apart from other runs.
    const std::string name = "report-" + std::to_string(getpid()) + "-unique-7f3a";
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{
        {"", name + ".txt", "secret one", FLAG_3DES},
        {"\\" + name + "-docs\\", "inside.txt", "secret two", 0},
    }));
    // The file as a download saved straight into /tmp, run with the system's temporary folder.
    const std::string shared = "/tmp/" + name + ".exe";
    // Deletes the copy in /tmp when the test ends, also after a failed ASSERT returns early.
    struct Removed {
        std::string path;
        ~Removed() { std::remove(path.c_str()); }
    } removed{shared};
    ASSERT_TRUE(WriteFile(shared, ReadFile(program)));
    const std::string home = scratch / "home/";
    ASSERT_TRUE(MakeFolder(home, 0700));
    ui.QueuePassPhrase(DIALOG_OK, PASS_PHRASE);
    window = std::make_unique<CSelfDecryptorDlg>(ui, shared, shared, "/tmp/", home);
    ASSERT_TRUE(window->Start());
    // /tmp is sticky and written by everybody, so the proposal falls back to home + name + "/".
    EXPECT_EQ(window->destinationFolder, home + name + "/");
    window->ExtractAll();
    window->End();
    EXPECT_THAT(ui.MessageTexts(), IsEmpty());
    EXPECT_EQ(ReadFile(home + name + "/" + name + ".txt"), "secret one");
    EXPECT_EQ(ReadFile(home + name + "/" + name + "-docs/inside.txt"), "secret two");
    // None of the entries, nor a folder named after the program, may appear directly in /tmp.
    for (const std::string& leftover : {"/tmp/" + name + ".txt", "/tmp/" + name + "-docs", "/tmp/" + name})
        EXPECT_FALSE(PathExists(leftover)) << leftover;
}

struct RefusalCase {
    const char* what;
    mode_t mode;
    bool otherOwner;
    bool missingBelow;  // the destination is a new folder inside this one
    const char* refusal;  // "" when extraction goes ahead
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }

class DestinationRefusalTest : public StubTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DestinationRefusalTest, OnlyFoldersNobodyElseCanChangeReceiveFiles) {
    const RefusalCase& c = GetParam();
    if (c.otherOwner && !IsRoot()) GTEST_SKIP() << "needs root to give a folder away";
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{{"", "a.txt", "abc", FLAG_DES}}));
    ASSERT_TRUE(StartWithPassPhrase());
    // A fixed subfolder of the scratch folder is given each case's mode and owner.
    const std::string folder = scratch / "target";
    ASSERT_TRUE(MakeFolder(folder, c.mode, c.otherOwner));
    // With missingBelow, the destination is a new folder below the tested one; a refusal must not
    // create it.
    const std::string destination = c.missingBelow ? folder + "/new/" : folder + "/";
    Window().destinationFolder = destination;
    Window().ExtractAll();
    if (std::string(c.refusal).empty()) {
        EXPECT_THAT(ui.MessageTexts(), IsEmpty());
        EXPECT_EQ(ReadFile(destination + "a.txt"), "abc");
    } else {
        // ElementsAre with one matcher means exactly one message; together the two checks ask it
        // to carry both the reason and the destination.
        EXPECT_THAT(ui.MessageTexts(), ElementsAre(HasSubstr(c.refusal)));
        EXPECT_THAT(ui.MessageTexts(), ElementsAre(HasSubstr(destination)));
        EXPECT_FALSE(PathExists(destination + "a.txt"));
        EXPECT_EQ(PathExists(folder + "/new"), false);
        // The refusal comes before any progress window is shown.
        EXPECT_THAT(ui.PipelineCalls(), ::testing::Not(::testing::Contains("ShowProgress")));
    }
}

// An explicitly chosen sticky 01777 folder of our own is accepted, unlike for the proposal above.
// Without the sticky bit, or with group write, it is refused, and another user's folder is refused
// even when sticky.
INSTANTIATE_TEST_SUITE_P(
    Folders, DestinationRefusalTest,
    ::testing::Values(RefusalCase{"ours", 0755, false, false, ""},
                      RefusalCase{"ours, private", 0700, false, true, ""},
                      RefusalCase{"ours, sticky and shared", 01777, false, false, ""},
                      RefusalCase{"ours, everybody writes", 0777, false, false, "Other users can write to this folder"},
                      RefusalCase{"new folder where everybody writes", 0777, false, true,
                                  "Other users can write to this folder"},
                      RefusalCase{"ours, group writes", 0770, false, false, "Other users can write to this folder"},
                      RefusalCase{"another user's", 0755, true, false, "belongs to another user"},
                      RefusalCase{"another user's, sticky and shared", 01777, true, false, "belongs to another user"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(StubTest, FoldersAnotherUserPlantedInASharedDestinationReceiveNothing) {
    if (!IsRoot()) GTEST_SKIP() << "needs root to plant another user's folder";
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{
        {"\\docs\\", "report.doc", "secret report", FLAG_3DES | FLAG_COMPRESSED},
        {"\\docs\\2000\\", "deep.txt", "deeper", 0},
        {"\\pics\\", "p.txt", "picture", 0},
        {"", "a.txt", "top", FLAG_DES},
    }));
    ASSERT_TRUE(StartWithPassPhrase());
    // A sticky shared folder of the recipient's; another user made docs/ and pics/ first.
    const std::string shared = scratch / "shared/";
    // The shared folder itself is ours and sticky, which the refusal cases accept; only docs and
    // pics, given to another user, must stay empty.
    ASSERT_TRUE(MakeFolder(shared, 01777));
    // docs is even writable by everybody, yet nothing goes in.
    ASSERT_TRUE(MakeFolder(shared + "docs", 0777, true));
    ASSERT_TRUE(MakeFolder(shared + "pics", 0755, true));
    Window().destinationFolder = shared;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "Extract All" : "Extract");
        ui.Clear();
        if (round == 0) Window().ExtractAll(); else Window().Extract({0, 1, 2, 3});
        EXPECT_EQ(ReadFile(shared + "a.txt"), "top");
        EXPECT_THAT(Listing(shared + "docs"), IsEmpty());
        EXPECT_THAT(Listing(shared + "pics"), IsEmpty());
        // One message for the whole command, naming both folders.
        const auto texts = ui.MessageTexts();
        ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
        EXPECT_THAT(texts[0], HasSubstr(shared + "docs"));
        EXPECT_THAT(texts[0], HasSubstr(shared + "pics"));
        // Removing a.txt lets the next round's read show a file that round wrote.
        std::remove((shared + "a.txt").c_str());
    }
}

// Four of the five names are refused, each listed in one message; good.txt is still written.
TEST_F(StubTest, UnsafeNamesOfOneCommandAreToldInOneMessage) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<HandEntry>{
        {"..\\up.txt", "x", 0},
        {"\\a\\..\\..\\b.txt", "x", 0},
        {"good.txt", "good", 0},
        {"\\\\twice.txt", "x", 0},
        {"..gz", "x", FLAG_COMPRESSED},  // a safe stored name that would be extracted as "."
    }));
    ASSERT_TRUE(StartWithPassPhrase());
    Window().ExtractAll();
    EXPECT_EQ(ReadFile(destination + "good.txt"), "good");
    const auto texts = ui.MessageTexts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind("Unsafe file name in the archive; these 4 files were not extracted:\n", 0), 0u) << texts[0];
    // The leading newline checks that ..gz starts its own line of the list.
    for (const char* name : {"..\\up.txt", "\\a\\..\\..\\b.txt", "\\\\twice.txt", "\n..gz"})
        EXPECT_THAT(texts[0], HasSubstr(name));
    ui.Clear();
    Window().Extract({0, 1, 2, 3, 4});
    // Extract with every row also gives a single message for the command.
    EXPECT_EQ(ui.MessageTexts().size(), 1u) << ::testing::PrintToString(ui.MessageTexts());
}

}  // namespace
}  // namespace stub_test
