// Removing entries from archives on disk with a recording callback and the built engine.
#include <sys/stat.h>

#include "archive/archivelock.h"
#include "archive_operation_fixture.h"
#include "operations/remove.h"
#include "operations/verify.h"
#include "test_files.h"

namespace {

class RemoveTest : public ArchiveOperationTest {
protected:
    // With a prefix, two library-named entries come first, so the three entries below sit at
    // positions 2 to 4 instead of 0 to 2.
    std::string Three(const std::string& name = "three.enc", const std::string& prefix = "") {
        std::vector<HandEntry> entries;
        if (!prefix.empty()) entries = {{"vaskorn10.dll", "engine bytes", 0}, {"Compression.dll", "gz bytes", 0}};
        entries.push_back({"a.txt", "first file", 0});
        entries.push_back({"b\\b.txt", "second file, a little longer", 0});
        entries.push_back({"c.bin.enc", std::string(3000, 'c'), FLAG_DES | FLAG_COMPRESSED});
        return HandMade(name, entries, prefix);
    }
    // Passes the identity of the file as it is now, so the archive counts as unchanged since it
    // was read.
    ChangeOutcome Remove(const std::string& path, const std::vector<int>& indexes, RecordingChange& callback) {
        return RemoveEntries({path, indexes, plat::IdentityOfPath(path)}, Engine(), archive_, callback);
    }
    // Failures are ignored here; only the verification result matters.
    bool Verifies(const std::string& path) {
        struct Quiet : OpenCallback {
            void Failed(const OperationFailure&) override {}
        } quiet;
        return VerifyArchive(path, Engine(), quiet) == OperationResult::Done;
    }
    CPayloadArchive archive_;
};

// The order of the removed indexes does not matter ({2, 0}). Removing every listed entry of the
// executable keeps its two libraries, so it is not refused as empty.
TEST_F(RemoveTest, RemovesTheChosenEntriesAndKeepsTheOthersByteForByte) {
    struct Case {
        const char* name;
        std::string prefix;
        std::vector<int> removed;
        std::vector<size_t> kept;  // positions in the archive before
    } cases[] = {
        {"middle.enc", "", {1}, {0, 2}},
        {"ends.enc", "", {2, 0}, {1}},
        {"tool.exe", "\x7f" "ELF stand-in", {2, 4}, {0, 1, 3}},
        {"all-of-exe.exe", "\x7f" "ELF stand-in", {2, 3, 4}, {0, 1}},  // its libraries stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Three(c.name, c.prefix);
        const auto before = Contents(path);
        // The prefix bytes must come through the rewrite unchanged.
        const std::string prefixBytes = ReadFile(path).substr(0, c.prefix.size());
        RecordingChange callback;
        const ChangeOutcome outcome = Remove(path, c.removed, callback);
        ASSERT_EQ(outcome.result, OperationResult::Done) << ResultName(outcome.result);
        EXPECT_TRUE(callback.failures.empty());
        std::vector<std::pair<std::string, std::string>> expected;
        for (const size_t k : c.kept) expected.push_back(before[k]);
        EXPECT_EQ(Contents(path), expected);
        EXPECT_EQ(ReadFile(path).substr(0, c.prefix.size()), prefixBytes);
        EXPECT_TRUE(Verifies(path));
        EXPECT_EQ(outcome.identity, plat::IdentityOfPath(path));
        // The lock is taken before the new archive is written, and it is sealed before it is put
        // in place.
        EXPECT_EQ(callback.steps, (std::vector<ChangeStep>{ChangeStep::Lock, ChangeStep::Write, ChangeStep::Seal,
                                                          ChangeStep::Place}));
    }
}

// In each case the removal fails, leaves three entries, and removes its lock file.
TEST_F(RemoveTest, EachRefusalLeavesTheArchiveAsItWas) {
    const std::string path = Three();
    const std::string bytes = ReadFile(path);
    const std::string lockPath = ArchiveLockPath(path);
    struct Case {
        const char* name;
        std::vector<int> removed;
        std::function<void()> before;  // what another program did after the archive was read
        std::function<void()> after;
        FailureKind kind;
        ChangeStep step;
        std::string failedPath;
    } cases[] = {
        {"every entry", {0, 1, 2}, nullptr, nullptr, FailureKind::ArchiveEmpty, ChangeStep::Write, path},
        {"no such entry", {7}, nullptr, nullptr, FailureKind::ArchiveNotWritten, ChangeStep::Write, path},
        {"changed elsewhere", {1},
         [&] { ASSERT_TRUE(WriteFile(path, bytes.substr(0, 5) + "X" + bytes.substr(6))); },
         [&] { ASSERT_TRUE(WriteFile(path, bytes)); }, FailureKind::ArchiveChangedElsewhere, ChangeStep::Lock, path},
        {"lock is a folder", {1}, [&] { ASSERT_EQ(mkdir(lockPath.c_str(), 0700), 0); },
         [&] { ASSERT_EQ(rmdir(lockPath.c_str()), 0); }, FailureKind::ArchiveNotWritten, ChangeStep::Lock, lockPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The identity is taken before another program's change runs, so the change makes the file
        // differ from what was read.
        const plat::FileIdentity read = plat::IdentityOfPath(path);
        if (c.before) c.before();
        RecordingChange callback;
        const ChangeOutcome outcome = RemoveEntries({path, c.removed, read}, Engine(), archive_, callback);
        const std::string left = ReadFile(path);
        if (c.after) c.after();
        EXPECT_EQ(outcome.result, OperationResult::Failed) << ResultName(outcome.result);
        ASSERT_EQ(callback.Kinds(), std::vector<FailureKind>{c.kind});
        EXPECT_EQ(callback.failedAt, std::vector<ChangeStep>{c.step});
        EXPECT_EQ(callback.failures[0].path, c.failedPath);
        // The bytes can be compared only where no other program changed the file.
        if (!c.before) {
            EXPECT_EQ(left, bytes);
        }
        EXPECT_EQ(Contents(path).size(), 3u);
        // A failed removal must not leave its lock behind.
        EXPECT_FALSE(PathExists(lockPath));
    }
}

TEST_F(RemoveTest, AnArchiveAnotherProgramIsChangingIsLeftAlone) {
    const std::string path = Three();
    const std::string bytes = ReadFile(path);
    // The other lock stays held until the end of the test, for the whole removal.
    CArchiveChangeLock other;
    ASSERT_EQ(other.Acquire(path), CArchiveChangeLock::Result::Locked);
    RecordingChange callback;
    const ChangeOutcome outcome = Remove(path, {0}, callback);
    EXPECT_EQ(outcome.result, OperationResult::Failed);
    ASSERT_EQ(callback.Kinds(), std::vector<FailureKind>{FailureKind::ArchiveLocked});
    EXPECT_EQ(callback.failures[0].path, path);
    EXPECT_EQ(ReadFile(path), bytes);
}

}  // namespace
