// Extraction: overwrite questions, hostile entry names, and an archive that goes bad
// under an extraction.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "archive/entryname.h"
#include "hostile_names.h"
#include <ostream>

#include "pipeline_fixture.h"
#include "bindings/changemessages.h"
#include "platform/files.h"

namespace {

// Pass phrase for every archive this file creates or writes by hand, and for each Open of those
// archives.
constexpr char PASS_PHRASE[] = "extract";
constexpr char OVERWRITE[] = "Overwrite existing file?";

// All runs ExtractAll; Selected calls ExtractSelected with its ask flag true;
// SelectedWithoutAsking calls it with the flag false.
enum class Way { All, Selected, SelectedWithoutAsking };

// One overwrite combination. name points into the static vector filled by OverwriteCases, so it
// must outlive the test run.
struct OverwriteCase {
    const char* name;
    RowSpec spec;
    Way way;
    MsgAnswer answer;
};
// Lets googletest print a failing case by its name instead of its raw bytes.
void PrintTo(const OverwriteCase& value, std::ostream* out) { *out << value.name; }

class OverwriteQuestion : public PipelineTest, public ::testing::WithParamInterface<OverwriteCase> {};

// Archives doc.txt under the case's settings and writes a different doc.txt where it will be
// extracted. Then it checks whether the old file was replaced and which question was asked.
TEST_P(OverwriteQuestion, YesReplacesAndNoKeepsTheFile) {
    const OverwriteCase& c = GetParam();
    EnterNew("o.enc");
    AddFile(Source("doc.txt", "the archived text"));
    // Row 0 is the only row, so the case's encryption and compression settings apply to doc.txt
    // alone.
    ApplyRowSpec(W().List(), 0, c.spec);
    ASSERT_TRUE(Create(PASS_PHRASE));
    const std::string out = NewFolder("out");
    ASSERT_TRUE(WriteFile(out + "doc.txt", "what was there before"));
    // The queued answer is used only if the overwrite question is shown. When no question comes,
    // it stays unused.
    ui_.QueueAnswer(c.answer);

    if (c.way == Way::All) {
        ExtractAll(out);
    } else {
        Select({0});
        // The second argument is the ask flag; a return of 0 is what every case expects.
        EXPECT_EQ(W().ExtractSelected(out, c.way == Way::Selected), 0);
    }

    // A plain row is one with neither encryption nor compression.
    const bool plain = !c.spec.encrypt && !c.spec.compress;
    // Without the ask flag only the plain file's own question remains.
    const bool asked = c.way != Way::SelectedWithoutAsking || plain;
    // Worked cases: Encrypted with SelectedWithoutAsking gives plain false and asked false, so
    // replaced is true and no message is expected. Plain with SelectedWithoutAsking and No gives
    // asked true, so the old text stays.
    const bool replaced = !asked || c.answer == MsgAnswer::Yes;
    EXPECT_EQ(ReadFile(out + "doc.txt"), replaced ? "the archived text" : "what was there before");
    const auto messages = ui_.Messages();
    ASSERT_EQ(messages.size(), asked ? 1u : 0u);
    if (asked) {
        EXPECT_EQ(messages[0].text, OVERWRITE);
        EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
        // The caption differs by row kind: for the plain file it is the full destination path, for
        // the others it is the bare entry name.
        EXPECT_EQ(messages[0].caption, plain ? out + "doc.txt" : "doc.txt");
    }
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    // Exactly one entry in the destination: doc.txt, with no temporary or partial copy beside it.
    EXPECT_EQ(SnapshotTree(out).size(), 1u);
}

// Builds 4 kinds × 3 ways × 2 answers = 24 cases, named kind then way then answer.
std::vector<OverwriteCase> OverwriteCases() {
    const std::pair<const char*, RowSpec> kinds[] = {{"Plain", {false, "NULL", false, false}},
                                                     {"Compressed", {false, "NULL", true, false}},
                                                     {"Encrypted", {true, "DES", false, false}},
                                                     {"CompressedEncrypted", {true, "3DES", true, false}}};
    const std::pair<const char*, Way> ways[] = {
        {"All", Way::All}, {"Selected", Way::Selected}, {"SelectedWithoutAsking", Way::SelectedWithoutAsking}};
    std::vector<OverwriteCase> cases;
    // Static so the c_str pointers handed to the cases stay valid after this function returns.
    static std::vector<std::string> names;  // the cases point at these
    // Reserving 64, above the 24 pushes, keeps the vector from reallocating. A reallocation would
    // move short strings and invalidate c_str pointers taken earlier.
    names.reserve(64);
    for (const auto& [kind, spec] : kinds)
        for (const auto& [wayName, way] : ways)
            for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
                // For example "CompressedEncryptedSelectedWithoutAskingNo".
                names.push_back(std::string(kind) + wayName + (answer == MsgAnswer::Yes ? "Yes" : "No"));
                cases.push_back({names.back().c_str(), spec, way, answer});
            }
    return cases;
}

// The generator reuses the case name, so each test is named after its combination.
INSTANTIATE_TEST_SUITE_P(Cases, OverwriteQuestion, ::testing::ValuesIn(OverwriteCases()),
                         [](const ::testing::TestParamInfo<OverwriteCase>& info) { return info.param.name; });

// Hostile entry names, through extract all and extract selected: nothing lands outside
// the destination, and the person is told.
class HostileNames : public PipelineTest, public ::testing::WithParamInterface<EntryNameCase> {
protected:
    // Writes a hand-made archive with one harmless entry and one hostile entry, both plain (flags
    // 0). It then makes a nested destination and takes a baseline snapshot of the test root.
    void SetUp() override {
        PipelineTest::SetUp();
        archive_ = Root() + "hostile.enc";
        const std::string name(GetParam().name);
        ASSERT_TRUE(WriteHandArchive(archive_, {{"\\safe\\ok.txt", "fine", 0}, {name, "EVIL", 0}},
                                     ProgramFolder(), PASS_PHRASE));
        // The destination sits three folders below the root, so a name that climbs up one to three
        // levels lands under the root, where the snapshot comparison sees it.
        destination_ = Root() + "sandbox/deep/dest/";
        ASSERT_TRUE(plat::CreateFolderTree(destination_));
        // Taken after the destination folders exist, so they belong to the baseline and do not
        // count as new.
        before_ = SnapshotTree(Root());
    }

    // Everything below the test root apart from the destination is as it was; nothing
    // new appeared at the file system's root or in /etc or /tmp.
    void ExpectNothingOutsideTheDestination() {
        // rfind with position 0 is a starts-with test: this keeps every path not under the
        // destination.
        std::vector<std::string> outside;
        for (const auto& entry : SnapshotTree(Root()))
            if (entry.rfind("sandbox/deep/dest/", 0) != 0) outside.push_back(entry);
        // The baseline is filtered the same way, so only changes outside the destination make the
        // two lists differ.
        std::vector<std::string> expected;
        for (const auto& entry : before_)
            if (entry.rfind("sandbox/deep/dest/", 0) != 0) expected.push_back(entry);
        EXPECT_EQ(outside, expected);
        // Absolute paths a hostile name could reach outside the test root entirely.
        for (const char* path : {"/x", "/etc/x", "/tmp/x", "/y", "/x.txt"}) EXPECT_FALSE(plat::FileExists(path)) << path;
    }

    // True when the person was told about the name (or the archive was refused whole).
    bool Told(const std::vector<std::string>& messages) {
        // Accepts either a per-name warning containing "Unsafe file name" or the message given
        // when the whole archive is refused.
        for (const auto& message : messages)
            if (message.find("Unsafe file name") != std::string::npos ||
                message == "Archive contains No files Inside")
                return true;
        return false;
    }

    std::string archive_;
    std::string destination_;
    std::vector<std::string> before_;
};

TEST_P(HostileNames, ExtractAllWritesOnlyInsideTheDestination) {
    // Open fails when the archive is refused as a whole; then only the message and the absence of
    // stray files are checked.
    const bool opened = Open(archive_, {PASS_PHRASE});
    if (opened) ExtractAll(destination_);
    EXPECT_TRUE(Told(TakeMessages()));
    ExpectNothingOutsideTheDestination();
    if (opened) {
        // The backslash folder part of "\\safe\\ok.txt" becomes the subfolder safe/ below the
        // destination.
        EXPECT_EQ(ReadFile(destination_ + "safe/ok.txt"), "fine");
        for (const auto& entry : SnapshotTree(destination_)) EXPECT_EQ(entry.find("EVIL"), std::string::npos);
        // Two entries means the hostile entry added nothing at all, not even a folder.
        EXPECT_EQ(SnapshotTree(destination_).size(), 2u);  // safe/ and safe/ok.txt
        // The busy flag must be back to 0 once the extraction has finished.
        EXPECT_EQ(W().BusyFlag().load(), 0);
        EXPECT_TRUE(WorkFolderEmptyOrGone());
    }
    // Fails if the window made any UI call the test had not scripted.
    ExpectNoUnscriptedCalls();
}

TEST_P(HostileNames, ExtractSelectedWritesNothing) {
    // A refused archive has no rows to select, so only the warning can be checked.
    if (!Open(archive_, {PASS_PHRASE})) {
        EXPECT_TRUE(Told(TakeMessages()));
        return;
    }
    // Row 0 is the safe entry and row 1 the hostile one, in the order they were written.
    ASSERT_EQ(W().List().RowCount(), 2);
    // Extracting only the hostile row still returns 0, but must write nothing.
    EXPECT_EQ(ExtractSelected({1}, destination_), 0);
    EXPECT_TRUE(Told(TakeMessages()));
    ExpectNothingOutsideTheDestination();
    EXPECT_TRUE(SnapshotTree(destination_).empty());
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    ExpectNoUnscriptedCalls();
}

// googletest names allow only letters, digits and underscores, so tests are named by index rather
// than by the hostile name.
INSTANTIATE_TEST_SUITE_P(Table, HostileNames, ::testing::ValuesIn(kHostileEntryNames),
                         [](const ::testing::TestParamInfo<EntryNameCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// Every accepted name must extract to the folder and file it states, with no message.
TEST_F(PipelineTest, GoodNamesAreExtractedWhereTheySay) {
    // Plain entries (flags 0) under every accepted name whose file part is not taken yet:
    // entries of one file name would meet in the work folder.
    std::vector<HandEntry> entries;
    std::vector<std::string> fileParts;
    for (const auto& good : kGoodEntryNames) {
        const std::string name(good.name);
        const std::string filePart = SplitEntryName(name).fileName;
        // Skips a name whose file part was already taken; the first name with that file part wins.
        if (std::find(fileParts.begin(), fileParts.end(), filePart) != fileParts.end()) continue;
        fileParts.push_back(filePart);
        entries.push_back({name, good.why, 0});
    }
    // Guards against the filter leaving too few names for the test to mean much.
    ASSERT_GT(entries.size(), 8u);
    ASSERT_TRUE(WriteHandArchive(Root() + "good.enc", entries, ProgramFolder(), PASS_PHRASE));
    ASSERT_TRUE(Open(Root() + "good.enc", {PASS_PHRASE}));
    const std::string out = NewFolder("out");
    ExtractAll(out);
    // Good names must pass without any warning.
    EXPECT_TRUE(TakeMessages().empty());
    for (const auto& entry : entries) {
        const EntryNameParts parts = SplitEntryName(entry.name);
        // Rebuilds the expected location from the folder part and file name, for example out +
        // "a/b/" + "c.txt".
        EXPECT_EQ(ReadFile(out + FolderPartToRelativePath(parts.folderPart) + parts.fileName), entry.stored)
            << entry.name;
    }
}

// The archive is replaced on disk by text after it was created and listed. Both kinds of
// extraction must then stop with the change message and leave no output.
TEST_F(PipelineTest, ArchiveThatGoesBadUnderAnExtractionEndsTheRunCleanly) {
    EnterNew("bad.enc");
    AddFile(Source("a.txt", "a"));
    AddFile(Source("b.txt", "b"));
    ASSERT_TRUE(Create(PASS_PHRASE));
    const std::string path = Root() + "bad.enc";
    ASSERT_TRUE(WriteFile(path, "no longer an archive"));
    // The exact text the window shows for an archive that changed under it.
    const std::string changed = ArchiveChangedText(path);
    ExtractAll(NewFolder("all"));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{changed});
    // The busy flag is cleared and the progress display hidden, even though the run failed.
    EXPECT_EQ(W().BusyFlag().load(), 0);
    EXPECT_FALSE(W().Progress()->Visible());
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    EXPECT_TRUE(SnapshotTree(Root() + "all/").empty());

    Select({0, 1});
    // Answers the question about opening the archive again; No keeps the old list.
    ui_.QueueAnswer(MsgAnswer::No);  // not opened again
    // -1 marks the failed extraction. The messages are the change text, then the reopen question.
    EXPECT_EQ(W().ExtractSelected(NewFolder("selected"), true), -1);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{changed, "Open " + path + REOPEN_QUESTION_END}));
    EXPECT_TRUE(SnapshotTree(Root() + "selected/").empty());
    // The two rows remain, because the archive was not opened again.
    EXPECT_EQ(W().List().RowCount(), 2);
}

// An empty queued folder stands for a cancelled folder choice, both for ExtractAll and for
// ExtractSelected without a destination.
TEST_F(PipelineTest, CancelledFolderChoiceExtractsNothing) {
    EnterNew("f.enc");
    AddFile(Source("a.txt", "a"));
    ASSERT_TRUE(Create(PASS_PHRASE));
    ui_.QueueFolder("");
    // ExtractAll asks for the folder itself; JoinWorker waits for any worker before the next step.
    W().ExtractAll();
    W().JoinWorker();
    Select({0});
    ui_.QueueFolder("");
    EXPECT_EQ(W().ExtractSelected("", true), -1);
    const auto calls = ui_.PipelineCalls();
    // The folder chooser was shown exactly once for each of the two extractions.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ChooseFolder Select Folder|Extract to the folder "), 2);
    EXPECT_TRUE(TakeMessages().empty());
}

}  // namespace

namespace {

// Extract with rows selected says that the files were extracted only when every one was:
// a folder in the way of any of them, plain or encoded, keeps the text back.
TEST_F(PipelineTest, SuccessTextOnlyWhenEverySelectedFileCameOut) {
    // Row 0 is made plain; row 1 keeps the settings AddFile gave it.
    EnterNew("s.enc");
    AddFile(Source("plain.txt", "plain"));
    AddFile(Source("coded.txt", "coded"));
    ApplyRowSpec(W().List(), 0, {false, "NULL", false, false});
    ASSERT_TRUE(Create(PASS_PHRASE));
    // Each case optionally puts a folder in place of one output file. The success text is expected
    // only when nothing is in the way.
    const struct {
        const char* inTheWay;  // "" for none
        bool said;
    } cases[] = {{"", true}, {"plain.txt", false}, {"coded.txt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inTheWay);
        // Each case gets its own folder, such as "outplain.txt", so earlier runs cannot interfere.
        const std::string out = NewFolder(std::string("out") + c.inTheWay);
        // True when inTheWay is not empty.
        if (*c.inTheWay) {
            ASSERT_TRUE(plat::CreateFolderTree(out + c.inTheWay));
        }
        // Drops the previous case's messages, so each case sees only its own.
        ui_.Clear();
        ui_.QueueFolder(out);
        Select({0, 1});
        // With an archive open and rows selected, this action extracts into the queued folder.
        W().OnCreateAction();
        std::vector<std::string> texts;
        for (const auto& message : ui_.Messages()) texts.push_back(message.text);
        // said is true when the success text is among the message texts.
        const bool said = std::find(texts.begin(), texts.end(), "file(s) exteracted successfully") != texts.end();
        EXPECT_EQ(said, c.said);
        if (*c.inTheWay) {
            ASSERT_FALSE(texts.empty());
            // The first message names the blocked path.
            EXPECT_NE(texts.front().find(out + c.inTheWay), std::string::npos) << texts.front();
        }
    }
}

}  // namespace

namespace {

// A partial copy a killed run left is removed by each extraction into its folder, by the
// second of one window as by the first.
TEST_F(PipelineTest, EveryExtractionSweepsDeadPartialCopies) {
    // A leftover partial copy must be removed by an ExtractAll and also by a later ExtractSelected
    // into the same folder.
    EnterNew("p.enc");
    AddFile(Source("p.txt", "the text"));
    ASSERT_TRUE(Create(PASS_PHRASE));
    const std::string out = NewFolder("out");
    // A file beside p.txt whose name follows the partial-copy form the test expects.
    const std::string leftover = out + ".p.txt.sealvane-Qw3rTy12.part";
    ASSERT_TRUE(WriteFile(leftover, "half of it"));
    ExtractAll(out);
    EXPECT_FALSE(PathExists(leftover));
    ASSERT_TRUE(WriteFile(leftover, "half of it"));
    Select({0});
    // Ask flag false: the partial copy must be swept even when nothing asks about overwriting.
    EXPECT_EQ(W().ExtractSelected(out, false), 0);
    EXPECT_FALSE(PathExists(leftover));
    EXPECT_EQ(ReadFile(out + "p.txt"), "the text");
}

}  // namespace
