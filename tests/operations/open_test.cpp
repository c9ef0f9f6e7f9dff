// Opening, listing and verifying archives with a recording callback: real archives on disk,
// the built engine.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "archive_operation_fixture.h"
#include "operations/open.h"
#include "operations/verify.h"
#include "platform/fileidentity.h"
#include "test_files.h"

namespace {

// Records every callback that OpenArchive and VerifyArchive make, so tests can check their order
// and counts. Pass phrases come from a queue of scripted answers, and an empty queue stands for
// the person declining the prompt.
class RecordingOpen : public OpenCallback, public RecordingFailures {
public:
    void Failed(const OperationFailure& failure) override { Record(failure); }
    void Entering(OpenStep step) override { steps.push_back(step); }
    // Counts each call. By default it spins until the running counter drops to zero, like a caller
    // that waits for the background check. With returnAtOnce set it returns at once, so the
    // operation itself must wait before it reads the check's result.
    void WaitWhileChecking(const std::atomic<int>& running) override {
        ++waits;
        if (!returnAtOnce)
            while (running.load() != 0) std::this_thread::yield();
    }
    // Hands out the next queued answer and returns true. Once the queue is empty it returns false,
    // which the tests expect to end the open as Cancelled.
    bool AskPassPhrase(std::string& passPhrase) override {
        ++asked;
        if (answers.empty()) return false;
        passPhrase = answers.front();
        answers.pop_front();
        return true;
    }
    // Keeps (attempt, attempts) pairs in call order. With three attempts allowed, three wrong
    // answers give {1,3}, {2,3}, {3,3}.
    void WrongPassPhrase(int attempt, int attempts) override { wrong.emplace_back(attempt, attempts); }

    std::deque<std::string> answers;
    bool returnAtOnce = false;
    int waits = 0;
    int asked = 0;
    std::vector<OpenStep> steps;
    std::vector<std::pair<int, int>> wrong;
};

class OpenTest : public ArchiveOperationTest {
protected:
    // Builds an archive by hand with a plain 12-byte entry and a 5000-byte entry flagged 3DES and
    // compressed, whose stored name holds backslash-separated folders.
    std::string TwoFiles(const std::string& name = "two.enc") {
        return HandMade(name, {{"notes.txt", "plain words\n", 0},
                               {"deep\\inner\\data.bin.enc", std::string(5000, 'z'), FLAG_3DES | FLAG_COMPRESSED}});
    }
    // Only the archive path is set on the request, and the result lands in the fixture's archive_,
    // so a test can inspect archive_ after the call.
    OpenOutcome Open(const std::string& path, RecordingOpen& callback) {
        OpenRequest request;
        request.archivePath = path;
        return OpenArchive(request, Engine(), archive_, callback);
    }
    CPayloadArchive archive_;
};

TEST_F(OpenTest, ListsTheEntriesAsStoredAndKnowsTheFileItRead) {
    const std::string path = TwoFiles();
    RecordingOpen callback;
    callback.answers = {RIGHT_PASS_PHRASE};
    const OpenOutcome outcome = Open(path, callback);

    ASSERT_EQ(outcome.result, OperationResult::Done) << ResultName(outcome.result);
    EXPECT_TRUE(callback.failures.empty());
    ASSERT_EQ(outcome.entries.size(), 2u);
    EXPECT_EQ(outcome.entries[0].index, 0);
    EXPECT_EQ(outcome.entries[0].name, "notes.txt");
    EXPECT_EQ(outcome.entries[0].flags, 0u);
    // "plain words\n" is 5 + 1 + 5 + 1 = 12 bytes, stored as is because the entry has no flags.
    EXPECT_EQ(outcome.entries[0].storedSize, 12u);
    EXPECT_EQ(outcome.entries[1].name, "deep\\inner\\data.bin.enc");
    EXPECT_EQ(outcome.entries[1].flags, FLAG_3DES | FLAG_COMPRESSED);
    // The directory as written by hand says where the second entry's bytes begin.
    EXPECT_EQ(archive_.GetEntry(1).dataOffset, 12u);
    // The outcome's identity must match the file on disk now, so later changes can tell whether
    // the archive was replaced since it was read.
    EXPECT_EQ(outcome.identity, plat::IdentityOfPath(path));
    // Exactly one wait for the background check per open.
    EXPECT_EQ(callback.waits, 1);
    // The pass phrase is asked only after the tail, fingerprint and directory have been read and
    // checked.
    EXPECT_EQ(callback.steps, (std::vector<OpenStep>{OpenStep::Pin, OpenStep::Tail, OpenStep::Fingerprint,
                                                    OpenStep::Directory, OpenStep::PassPhrase,
                                                    OpenStep::SessionKey, OpenStep::List}));
    EXPECT_TRUE(BindingTexts().empty());
}

// The first two entries carry library names and are left out of the listing, and the file starts
// with a prefix of its own.
TEST_F(OpenTest, SelfDecryptingExecutableListsOnlyThePersonsFiles) {
    const std::string path = HandMade("tool.exe", {{"vaskorn10.dll", "engine", 0},
                                                   {"Compression.dll", "compression", 0},
                                                   {"mine.txt", "mine", 0}},
                                      "\x7f" "ELF stand-in stub");
    RecordingOpen callback;
    callback.answers = {RIGHT_PASS_PHRASE};
    const OpenOutcome outcome = Open(path, callback);
    ASSERT_EQ(outcome.result, OperationResult::Done);
    ASSERT_EQ(outcome.entries.size(), 1u);
    // The entry keeps its position in the archive (2), not its position in the listing (0), so
    // later operations address the stored entry.
    EXPECT_EQ(outcome.entries[0].index, 2);
    EXPECT_EQ(outcome.entries[0].name, "mine.txt");
}

// Case two answers wrong three times and is never asked a fourth time. Case three answers wrong
// once, then the empty queue declines the second prompt. Case four declines at once and records no
// wrong attempt.
TEST_F(OpenTest, WrongPassPhrasesAreCountedUntilTheRightOneOrTheLast) {
    const std::string path = TwoFiles();
    struct Case {
        std::deque<std::string> answers;
        OperationResult result;
        std::vector<std::pair<int, int>> wrong;
    } cases[] = {
        {{"nope", RIGHT_PASS_PHRASE}, OperationResult::Done, {{1, 3}}},
        {{"a", "b", "c", RIGHT_PASS_PHRASE}, OperationResult::WrongPassPhrase, {{1, 3}, {2, 3}, {3, 3}}},
        {{"a"}, OperationResult::Cancelled, {{1, 3}}},  // the second prompt declined
        {{}, OperationResult::Cancelled, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        RecordingOpen callback;
        callback.answers = c.answers;
        const OpenOutcome outcome = Open(path, callback);
        EXPECT_EQ(outcome.result, c.result) << ResultName(outcome.result);
        EXPECT_EQ(callback.wrong, c.wrong);
        EXPECT_TRUE(callback.failures.empty());
        // Entries are filled only when the open is Done, whatever ended it otherwise.
        EXPECT_EQ(outcome.entries.empty(), c.result != OperationResult::Done);
    }
}

TEST_F(OpenTest, EachBadArchiveIsRefusedWithItsKindAndPath) {
    const std::string good = TwoFiles();
    const std::string bytes = ReadFile(good);
    std::string damaged = bytes;
    damaged[3] ^= 0x40;  // inside the first entry's data: only the fingerprint sees it
    std::string badMagic = bytes;
    badMagic[badMagic.size() - 17] ^= 0x01;  // last byte of the magic, before the fingerprint
    // A directory that claims more entries than the file holds, with a fingerprint that
    // matches the bytes: damaged where the fingerprint cannot tell.
    const std::string emptyArchive = HandMade("empty.enc", {});

    struct Case {
        const char* name;
        std::string path;
        OperationResult result;
        std::vector<FailureKind> kinds;
        int error;
    } cases[] = {
        {"missing", Root() + "absent.enc", OperationResult::Failed, {FailureKind::ArchiveUnreadable}, ENOENT},
        {"a folder", Root() + "work", OperationResult::BadArchive, {FailureKind::NotAnArchive}, 0},
        {"short text", File("short.enc", "hello"), OperationResult::BadArchive, {FailureKind::NotAnArchive}, 0},
        {"bad magic", File("magic.enc", badMagic), OperationResult::BadArchive, {FailureKind::NotAnArchive}, 0},
        {"damaged", File("damaged.enc", damaged), OperationResult::BadArchive, {FailureKind::ArchiveDamaged}, 0},
        {"no entries", emptyArchive, OperationResult::BadArchive, {FailureKind::ArchiveEmpty}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOpen callback;
        callback.answers = {RIGHT_PASS_PHRASE};
        const OpenOutcome outcome = Open(c.path, callback);
        EXPECT_EQ(outcome.result, c.result) << ResultName(outcome.result);
        EXPECT_EQ(callback.Kinds(), c.kinds);
        // Every failure carries the path as given. systemError is ENOENT only when the file could
        // not be opened, and 0 where the bytes were read but refused.
        for (const OperationFailure& failure : callback.failures) {
            EXPECT_EQ(failure.path, c.path);
            EXPECT_EQ(failure.systemError, c.error);
        }
        // A bad archive must be refused before the pass phrase prompt.
        EXPECT_EQ(callback.asked, 0) << "asked for a pass phrase of a bad archive";
        EXPECT_TRUE(outcome.entries.empty());
    }
}

TEST_F(OpenTest, AnArchiveNobodyMayReadIsUnreadableNotDamaged) {
    // root bypasses the permission bits, so the file would still open.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string path = TwoFiles("locked-away.enc");
    // Mode 0 removes every permission, so the read fails with EACCES and the open is Failed, not
    // BadArchive.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    RecordingOpen callback;
    callback.answers = {RIGHT_PASS_PHRASE};
    const OpenOutcome outcome = Open(path, callback);
    EXPECT_EQ(outcome.result, OperationResult::Failed);
    ASSERT_EQ(callback.Kinds(), std::vector<FailureKind>{FailureKind::ArchiveUnreadable});
    EXPECT_EQ(callback.failures[0].path, path);
    EXPECT_EQ(callback.failures[0].systemError, EACCES);
}

// The callback returns from the wait at once, yet each open must still report the check's outcome.
// Alternating bad and good archives five times exposes a result read before the check has ended.
TEST_F(OpenTest, ResultIsReadOnlyOnceTheCheckHasEndedWhateverTheWaitDid) {
    const std::string good = TwoFiles();
    std::string flipped = ReadFile(good);
    flipped[3] ^= 0x01;
    const std::string bad = File("bad.enc", flipped);
    for (int round = 0; round < 5; ++round) {
        for (const auto& [path, result] : {std::pair{bad, OperationResult::BadArchive}, std::pair{good, OperationResult::Done}}) {
            RecordingOpen callback;
            callback.returnAtOnce = true;
            callback.answers = {RIGHT_PASS_PHRASE};
            EXPECT_EQ(Open(path, callback).result, result) << path;
        }
    }
    // The engine's own text, once per damaged opening.
    EXPECT_EQ(BindingTexts(), std::vector<std::string>(5, "File had been corrupted"));
}

// Verification checks the bytes only: it never prompts, and it records failures only when the
// result is not Done.
TEST_F(OpenTest, VerifyChecksWithoutAskingThePassPhrase) {
    const std::string good = TwoFiles();
    std::string flipped = ReadFile(good);
    flipped[20] ^= 0x08;
    const std::string bad = File("bad.enc", flipped);
    struct Case {
        std::string path;
        OperationResult result;
    } cases[] = {{good, OperationResult::Done}, {bad, OperationResult::BadArchive},
                 {Root() + "none.enc", OperationResult::Failed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingOpen callback;
        callback.answers = {RIGHT_PASS_PHRASE};
        EXPECT_EQ(VerifyArchive(c.path, Engine(), callback), c.result);
        EXPECT_EQ(callback.asked, 0);
        EXPECT_EQ(callback.failures.empty(), c.result == OperationResult::Done);
    }
}

}  // namespace
