// The extraction operation driven by a recording callback: real archives written with the
// built engine and compression component, real files below a destination folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "archive/sefileinfo.h"
#include "archive/selfextractor.h"
#include "bindings/enginebindings.h"
#include "hand_archive.h"
#include "operations/extract.h"
#include "platform/fileidentity.h"
#include "platform/files.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "test_files.h"

namespace {

// The same phrase is used to write each hand archive and to derive the keys in the bindings. The
// wrapped session key unwraps only if both sides use it.
constexpr char PASS_PHRASE[] = "take it out";

// Everything the operation told, in order.
class RecordingCallback : public ExtractCallback {
public:
    // Failures are appended while mutex_ is held, as Stage is. Runs with several threads are used
    // in these tests.
    void Failed(const OperationFailure& failure) override {
        std::lock_guard<std::mutex> lock(mutex_);
        failures.push_back(failure);
    }
    const std::atomic<int>* StopFlag() const override { return &stop; }
    // Each entry that reaches Placing has its index recorded, which gives the order in which
    // entries are finished. The stop flag is raised once the entry with index stopAtEntry reaches
    // stage stopAt.
    void Stage(const ExtractEntryInfo& entry, ExtractStage stage) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stage == ExtractStage::Placing) placing.push_back(entry.index);
        if (stage == stopAt && entry.index == stopAtEntry) stop = 1;
    }
    // Each question is recorded as the file name, then "plain" or "decoded", then the existing
    // path, for example "plain.txt plain <run>/plain.txt". The answer returned is the one the test
    // set.
    OverwriteAnswer AskOverwrite(const ExtractEntryInfo& entry, const std::string& existing, bool plain) override {
        questions.push_back(entry.fileName + (plain ? " plain " : " decoded ") + existing);
        return answer;
    }
    // Only the text of each deferred message is kept, in the order the messages arrive.
    void EngineMessages(const std::vector<DeferredMessage>& messages) override {
        for (const auto& m : messages) engineTexts.push_back(m.text);
    }
    // Only refusedFolder is refused, and it must match exactly. While it is empty, the only folder
    // refused is an empty string.
    bool MayWriteInto(const std::string& folder) const override { return folder != refusedFolder; }

    std::atomic<int> stop{0};
    ExtractStage stopAt = ExtractStage::Done;
    int stopAtEntry = -1;
    OverwriteAnswer answer = OverwriteAnswer::Yes;
    std::string refusedFolder;
    std::vector<OperationFailure> failures;
    std::vector<int> placing;
    std::vector<std::string> questions;
    std::vector<std::string> engineTexts;

private:
    std::mutex mutex_;
};

// folderPart is either empty or starts and ends with a backslash. Flags of 0 mean the content is
// stored as it is.
struct File {
    std::string folderPart;  // "" or "\sub\"
    std::string name;
    std::string content;
    uint32_t flags;
};

class ExtractTest : public ::testing::Test {
protected:
    // Writes the archive (after prefix) and readies the bindings with its keys.
    void WriteArchive(const std::vector<File>& files, const std::string& prefix = "",
                      std::vector<HandEntry> leading = {}) {
        HandArchive hand(SEALVANE_BIN_DIR, PASS_PHRASE, scratch / "hand/");
        std::vector<HandEntry> entries = std::move(leading);
        for (const auto& f : files) {
            std::string stored = f.flags ? hand.Store(f.content, f.flags) : f.content;
            // A flagged entry that Store returns empty for stops the test here instead of going
            // into the archive.
            ASSERT_FALSE(stored.empty());
            std::string name = f.folderPart + f.name;
            // For example, "both.log" with FLAG_3DES | FLAG_COMPRESSED is stored as
            // "both.log.gz.~en". Extraction is expected to place it as "both.log".
            if (f.flags & FLAG_COMPRESSED) name += ".gz";
            if (f.flags & FLAG_ALGORITHMS) name += ".~en";
            entries.push_back({name, stored, f.flags});
        }
        ASSERT_TRUE(hand.Write(archive, entries, prefix));
        CPayloadArchive read;
        ASSERT_EQ(read.ReadDirectory(archive), ARCHIVE_SUCCESS);
        engine.SetPassPhrase(PASS_PHRASE);
        ASSERT_EQ(engine.DerivePassPhraseKeys(), 0);
        engine.SetWrappedKeyRead(read.WrappedSessionKey());
        ASSERT_EQ(engine.UnwrapSessionKey(), 0);
        request.archiveIdentity = read.ReadIdentity();
    }

    OperationResult Run() { return ExtractEntries(engine, request, callback); }

    ScriptedUiHost ui;
    ScratchFolder scratch{"opx"};
    // archive is not const because the self-decrypting test points it at an ".exe" before writing.
    std::string archive = scratch / "a.enc";
    const std::string out = scratch / "out/";
    CEngineBindings engine{ui, BindingFlavour::MainProgram, SEALVANE_BIN_DIR};
    ExtractRequest request;
    RecordingCallback callback;

    // Every test starts with the work folder and the destination folder in place, and with a
    // request for every entry of the archive.
    void SetUp() override {
        ASSERT_TRUE(plat::CreateFolderTree(scratch / "work/"));
        ASSERT_TRUE(plat::CreateFolderTree(out));
        engine.SetWorkFolder(scratch / "work/");
        request.archivePath = archive;
        request.destinationFolder = out;
        request.everyEntry = true;
    }
};

// The six files cover storage without flags, each algorithm on its own, compression on its own,
// and 3DES with compression. The vector is static, so every call returns the same one.
const std::vector<File>& EveryStorage() {
    static const std::vector<File> files = {
        {"", "plain.txt", "stored as it is", 0},
        {"\\docs\\2000\\", "des.bin", std::string(5000, 'd') + "end", FLAG_DES},
        {"", "both.log", std::string(70000, 'b'), FLAG_3DES | FLAG_COMPRESSED},
        {"\\docs\\", "packed.txt", "squeezed squeezed squeezed", FLAG_COMPRESSED},
        {"", "two.key", "2des", FLAG_2DES},
        {"", "whitened", "des-x", FLAG_DESX},
    };
    return files;
}

// The leading backslash is dropped and the other backslashes become slashes. For example,
// "\\docs\\2000\\" with "des.bin" lands at out + "docs/2000/des.bin".
std::string WhereItLands(const std::string& out, const File& f) {
    std::string relative = f.folderPart.empty() ? "" : f.folderPart.substr(1);
    for (char& c : relative)
        if (c == '\\') c = '/';
    return out + relative + f.name;
}

// The same archive is extracted with 1, 4 and 0 threads. Replace lets each pass overwrite the
// files of the pass before it without a question, and the placing order must stay 0 to 5 every
// time.
TEST_F(ExtractTest, EveryEntryComesOutByteForByteAndIsFinishedInEntryOrder) {
    WriteArchive(EveryStorage());
    for (const int threads : {1, 4, 0}) {
        SCOPED_TRACE(threads);
        // Only placing is cleared between passes. Failures, engine texts and questions must stay
        // empty across all three passes.
        callback.placing.clear();
        request.threads = threads;
        request.overwrite = OverwritePolicy::Replace;
        EXPECT_EQ(Run(), OperationResult::Done);
        for (const auto& f : EveryStorage()) EXPECT_EQ(ReadFile(WhereItLands(out, f)), f.content) << f.name;
        EXPECT_EQ(callback.placing, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_TRUE(callback.failures.empty());
        EXPECT_TRUE(callback.engineTexts.empty());
        EXPECT_TRUE(callback.questions.empty());
    }
}

// Each placed file gets the mode a new file gets under the umask of the run.
TEST_F(ExtractTest, EveryPlacedFileTakesTheModeOfANewFile) {
    WriteArchive(EveryStorage());
    for (const mode_t mask : {mode_t{027}, mode_t{002}}) {
        // The mask is set just for the run and restored right after it, so later passes and tests
        // keep the process's own umask.
        const mode_t saved = umask(mask);
        request.overwrite = OverwritePolicy::Replace;
        const OperationResult result = Run();
        umask(saved);
        EXPECT_EQ(result, OperationResult::Done);
        for (const auto& f : EveryStorage()) {
            struct stat st;
            ASSERT_EQ(lstat(WhereItLands(out, f).c_str(), &st), 0) << f.name;
            // With mask 027 the expected mode is 0640, and with 002 it is 0664. lstat reads the
            // placed file itself.
            EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << f.name;
        }
    }
}

TEST_F(ExtractTest, SelectedEntriesOfASelfDecryptingFileInTheOrderAsked) {
    request.archivePath = scratch / "a.exe";
    archive = request.archivePath;
    // The two libraries take indexes 0 and 1, so the user files start at 2. That makes 2
    // plain.txt, 4 both.log and 5 packed.txt.
    WriteArchive(EveryStorage(), "stub bytes", {{"vaskorn10.dll", "lib0", 0}, {"Compression.dll", "lib1", 0}});
    request.firstEntry = 2;
    request.everyEntry = false;
    // The entries are asked for as 5 and then 2, and Stage must record them in that same order.
    request.entries = {5, 2};
    EXPECT_EQ(Run(), OperationResult::Done);
    EXPECT_EQ(callback.placing, (std::vector<int>{5, 2}));
    EXPECT_EQ(SnapshotTree(out).size(), 3u) << "docs/, docs/packed.txt, plain.txt";
    EXPECT_EQ(ReadFile(out + "plain.txt"), "stored as it is");
    EXPECT_EQ(ReadFile(out + "docs/packed.txt"), "squeezed squeezed squeezed");

    // A support library is no user entry: refused, the rest extracted.
    request.entries = {0, 4};
    // Index 0 is below firstEntry, so it is refused while index 4, both.log, is still extracted.
    EXPECT_EQ(Run(), OperationResult::Partly);
    EXPECT_FALSE(PathExists(out + "vaskorn10.dll"));
    EXPECT_EQ(ReadFile(out + "both.log"), std::string(70000, 'b'));
}

// An entry that cannot be placed or decoded is reported with its kind and the file it was
// to become; every other entry is extracted and the run ends Partly.
TEST_F(ExtractTest, ABlockedOrDamagedEntryIsReportedAndTheOthersExtracted) {
    // 300 characters is more than the 255-byte name limit of common Linux file systems.
    const std::string longName(300, 'n');
    struct Case {
        const char* why;
        File blocked;
        std::function<void(const std::string& out)> prepare;
        FailureKind kind;
        std::string path;  // relative to out, or absolute when it starts with '/'
        int error;
    };
    // The obstacles are a file where the folder "sub" must go, an overlong name, a folder at the
    // entry's own name, a symbolic link in place of the folder, and a folder that MayWriteInto
    // refuses.
    const Case cases[] = {
        {"a file where its folder goes", {"\\sub\\", "x.txt", "x", 0},
         [](const std::string& o) { WriteFile(o + "sub", "a file"); }, FailureKind::DestinationUnwritable, "sub", ENOTDIR},
        {"a name too long for the file system", {"", longName, "x", 0}, nullptr, FailureKind::DestinationUnwritable,
         longName, ENAMETOOLONG},
        {"a folder at its name", {"", "x.txt", "x", FLAG_DES},
         [](const std::string& o) { plat::CreateFolderTree(o + "x.txt/"); }, FailureKind::FolderInTheWay, "x.txt", 0},
        {"a link where its folder goes", {"\\sub\\", "x.txt", "x", FLAG_COMPRESSED},
         [](const std::string& o) { symlink("/tmp", (o + "sub").c_str()); }, FailureKind::LinkInPath, "sub", 0},
        {"an unsafe folder", {"\\shared\\", "x.txt", "x", 0}, nullptr, FailureKind::UnsafeFolder, "shared", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets its own destination folder, so an obstacle from one case cannot affect
        // the next.
        ScratchFolder run("opb");
        request.destinationFolder = run.Path();
        callback.failures.clear();
        callback.refusedFolder = run / "shared";
        const std::vector<File> files = {{"", "first.txt", "1", FLAG_3DES}, c.blocked, {"", "last.txt", "3", 0}};
        // The archive is rewritten and its keys set up again for each case. The obstacle is
        // prepared only after that, directly in the destination.
        WriteArchive(files);
        if (c.prepare) c.prepare(run.Path());
        EXPECT_EQ(Run(), OperationResult::Partly);
        EXPECT_EQ(ReadFile(run / "first.txt"), "1");
        EXPECT_EQ(ReadFile(run / "last.txt"), "3");
        ASSERT_EQ(callback.failures.size(), 1u);
        // The kinds are compared by name so that a mismatch prints readable text.
        EXPECT_EQ(FailureKindName(callback.failures[0].kind), std::string(FailureKindName(c.kind)));
        EXPECT_EQ(callback.failures[0].path, run / c.path);
        EXPECT_EQ(callback.failures[0].systemError, c.error);
    }
}

// This archive is built directly because WriteArchive cannot make these entries: a name that
// climbs out with "..", gzip-flagged bytes that are not gzip, and a DES entry of three bytes. The
// keys are then set up the same way WriteArchive does it.
TEST_F(ExtractTest, DamagedAndHostileEntriesAreToldAndSkipped) {
    HandArchive hand(SEALVANE_BIN_DIR, PASS_PHRASE, scratch / "hand/");
    const std::string good = hand.Store("good", FLAG_DES);
    ASSERT_TRUE(hand.Write(archive, {{"\\..\\escape.txt", "x", 0},
                                     {"bad.txt.gz", "these bytes are no gzip stream", FLAG_COMPRESSED},
                                     {"short.txt.~en", "abc", FLAG_DES},
                                     {"good.txt.~en", good, FLAG_DES}}));
    CPayloadArchive read;
    ASSERT_EQ(read.ReadDirectory(archive), ARCHIVE_SUCCESS);
    request.archiveIdentity = read.ReadIdentity();
    engine.SetPassPhrase(PASS_PHRASE);
    ASSERT_EQ(engine.DerivePassPhraseKeys(), 0);
    engine.SetWrappedKeyRead(read.WrappedSessionKey());
    ASSERT_EQ(engine.UnwrapSessionKey(), 0);

    EXPECT_EQ(Run(), OperationResult::Partly);
    EXPECT_EQ(ReadFile(out + "good.txt"), "good");
    EXPECT_EQ(SnapshotTree(out).size(), 1u);
    ASSERT_EQ(callback.failures.size(), 3u);
    // An unsafe name is reported with the entry's raw name. The decode failures are reported with
    // the destination path, without the ".gz" or ".~en" suffix.
    EXPECT_EQ(callback.failures[0].kind, FailureKind::UnsafeName);
    EXPECT_EQ(callback.failures[0].path, "\\..\\escape.txt");
    EXPECT_EQ(callback.failures[1].kind, FailureKind::DecodeFailed);
    EXPECT_EQ(callback.failures[1].path, out + "bad.txt");
    EXPECT_EQ(callback.failures[2].kind, FailureKind::DecodeFailed);
    EXPECT_EQ(callback.failures[2].path, out + "short.txt");
    // The bindings' own words for both, in entry order, for the front-end to show.
    ASSERT_EQ(callback.engineTexts.size(), 2u);
    // rfind with a start position of 0 returns 0 only when the text begins with the given words.
    EXPECT_EQ(callback.engineTexts[0].rfind("Error occurred while Uncompressing the file.", 0), 0u);
    EXPECT_NE(callback.engineTexts[1].find("short.txt"), std::string::npos) << callback.engineTexts[1];
}

// plain.txt and coded.txt already exist in the destination and after.txt does not. This shows how
// each policy asks, what each answer does to the result, and that declining is not reported as a
// failure.
TEST_F(ExtractTest, TheOverwriteQuestionFollowsThePolicyAndItsAnswer) {
    WriteArchive({{"", "plain.txt", "new plain", 0}, {"", "coded.txt", "new coded", FLAG_3DES | FLAG_COMPRESSED},
                  {"", "after.txt", "after", 0}});
    struct Case {
        OverwritePolicy policy;
        OverwriteAnswer answer;
        OperationResult result;
        int questions;
        bool plainReplaced, codedReplaced, afterPlaced;
    } cases[] = {
        {OverwritePolicy::Ask, OverwriteAnswer::Yes, OperationResult::Done, 2, true, true, true},
        {OverwritePolicy::Ask, OverwriteAnswer::No, OperationResult::Partly, 2, false, false, true},
        {OverwritePolicy::Ask, OverwriteAnswer::Stop, OperationResult::Cancelled, 1, false, false, false},
        {OverwritePolicy::AskForStoredFiles, OverwriteAnswer::No, OperationResult::Partly, 1, false, true, true},
        {OverwritePolicy::Replace, OverwriteAnswer::No, OperationResult::Done, 0, true, true, true},
    };
    for (const auto& c : cases) {
        // The case's index, computed by pointer difference, names the case in any failure message.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        ScratchFolder run("opo");
        request.destinationFolder = run.Path();
        ASSERT_TRUE(WriteFile(run / "plain.txt", "old plain"));
        ASSERT_TRUE(WriteFile(run / "coded.txt", "old coded"));
        request.overwrite = c.policy;
        callback.answer = c.answer;
        callback.questions.clear();
        EXPECT_EQ(Run(), c.result);
        ASSERT_EQ(callback.questions.size(), static_cast<size_t>(c.questions));
        // The plain entry is asked about first. A Stop at that question means coded.txt is never
        // asked about.
        if (c.questions > 0) {
            EXPECT_EQ(callback.questions[0], "plain.txt plain " + run / "plain.txt");
        }
        if (c.questions > 1) {
            EXPECT_EQ(callback.questions[1], "coded.txt decoded " + run / "coded.txt");
        }
        EXPECT_EQ(ReadFile(run / "plain.txt"), c.plainReplaced ? "new plain" : "old plain");
        EXPECT_EQ(ReadFile(run / "coded.txt"), c.codedReplaced ? "new coded" : "old coded");
        EXPECT_EQ(PathExists(run / "after.txt"), c.afterPlaced);
        EXPECT_TRUE(callback.failures.empty());
    }
}

TEST_F(ExtractTest, AnArchiveThatCannotBeReadEndsTheRunWithItsKind) {
    WriteArchive({{"", "a.txt", "a", 0}, {"", "b.txt", std::string(3000, 'b'), 0}});
    const std::string bytes = ReadFile(archive);
    struct Case {
        const char* why;
        std::function<void()> change;
        FailureKind kind;
        int error;
    } cases[] = {
        {"gone", [&] { std::remove(archive.c_str()); }, FailureKind::ArchiveUnreadable, ENOENT},
        {"replaced by another file", [&] { std::remove(archive.c_str()); WriteFile(archive, bytes); },
         FailureKind::ArchiveChangedElsewhere, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The archive is written again at the start of each case because the previous case removed
        // or replaced it.
        ASSERT_TRUE(WriteFile(archive, bytes));
        CPayloadArchive read;
        ASSERT_EQ(read.ReadDirectory(archive), ARCHIVE_SUCCESS);
        // The identity is taken before the change. A file written back with the same bytes still
        // differs from it, so that case expects ArchiveChangedElsewhere with no system error.
        request.archiveIdentity = read.ReadIdentity();
        c.change();
        callback.failures.clear();
        EXPECT_EQ(Run(), OperationResult::Failed);
        ASSERT_EQ(callback.failures.size(), 1u);
        EXPECT_EQ(callback.failures[0].kind, c.kind);
        EXPECT_EQ(callback.failures[0].path, archive);
        EXPECT_EQ(callback.failures[0].systemError, c.error);
        EXPECT_TRUE(SnapshotTree(out).empty());
    }
}

TEST_F(ExtractTest, StopEndsTheRunAfterTheEntryInHandAndLeavesTheRestOut) {
    WriteArchive(EveryStorage());
    // Entry 1, des.bin, sets off the stop. At Decrypting it is not placed, and at Done it is.
    // Entry 0 is placed either way and entry 2 never is.
    for (const ExtractStage stage : {ExtractStage::Decrypting, ExtractStage::Done}) {
        SCOPED_TRACE(static_cast<int>(stage));
        ScratchFolder run("ops");
        request.destinationFolder = run.Path();
        // The stop flag is reset for each stage because the previous pass left it raised.
        callback.stop = 0;
        callback.stopAt = stage;
        callback.stopAtEntry = 1;
        EXPECT_EQ(Run(), OperationResult::Cancelled);
        EXPECT_TRUE(PathExists(run / "plain.txt"));
        EXPECT_EQ(PathExists(run / "docs/2000/des.bin"), stage == ExtractStage::Done);
        EXPECT_FALSE(PathExists(run / "both.log"));
        EXPECT_TRUE(callback.failures.empty());
    }
}

}  // namespace
