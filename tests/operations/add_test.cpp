// Adding files to archives on disk with a recording callback and the built engine.
#include "archive/archivelock.h"
#include "archive_operation_fixture.h"
#include "operations/add.h"
#include "operations/open.h"
#include "operations/verify.h"
#include "platform/files.h"
#include "run_command.h"
#include "test_files.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Each test builds its archive by hand, opens it into archive_ through OpenArchive, then calls
// AddToArchive with the same engine and archive_, so the add works on the directory the open read.
class AddTest : public ArchiveOperationTest {
protected:
    // A hand-made archive, opened: the engine holds its session key.
    std::string Opened(const std::string& name, int entries = 2) {
        std::vector<HandEntry> plain;
        for (int i = 0; i < entries; ++i) plain.push_back({"old" + std::to_string(i) + ".txt", "old bytes " + std::to_string(i), 0});
        const std::string path = HandMade(name, plain);
        QuietOpening quiet;
        EXPECT_EQ(OpenArchive({path}, Engine(), archive_, quiet).result, OperationResult::Done);
        return path;
    }
    ChangeOutcome Add(const std::string& path, std::vector<ArchiveRow> rows, RecordingRows& callback) {
        // The work folder is made before each add; the identity passed is the archive's as it
        // stands at this call.
        EXPECT_TRUE(plat::CreateFolderTree(Engine().WorkFolder()));
        return AddToArchive({path, std::move(rows), plat::IdentityOfPath(path), 2}, Engine(), archive_, callback);
    }
    CPayloadArchive archive_;
};

TEST_F(AddTest, AppendsTheRowsAfterTheOldEntriesAndDestroysTheMarkedOriginal) {
    const std::string path = Opened("grow.enc");
    // Entries as name and stored bytes, so the comparison below shows the old entries were carried
    // over untouched.
    const auto before = Contents(path);
    const std::string packed = File("src/packed.txt", std::string(7000, 'q'));
    const std::string marked = File("src/marked.bin", "to go once archived " + std::string(300, 'm'));
    // A copy of the marked file, since the add destroys the original and the digest at the end is
    // taken from this copy.
    const std::string markedCopy = File("copy/marked.bin", ReadFile(marked));
    RecordingRows callback;
    const ChangeOutcome outcome =
        Add(path, {{packed, "in\\", false, 0, true, false}, {marked, "", true, FLAG_2DES, false, true}}, callback);

    ASSERT_EQ(outcome.result, OperationResult::Done) << ResultName(outcome.result);
    EXPECT_TRUE(callback.failures.empty());
    // The outcome reports the identity of the file as rewritten, the same one read from disk
    // afterwards.
    EXPECT_EQ(outcome.identity, plat::IdentityOfPath(path));
    const auto after = Contents(path);
    ASSERT_EQ(after.size(), 4u);
    const Entries kept(after.begin(), after.begin() + 2);
    EXPECT_EQ(kept, before);
    // rfind from position 0 tests that the stored name starts with the row's prefix and file name.
    EXPECT_EQ(after[2].first.rfind("in\\packed.txt", 0), 0u) << after[2].first;
    // The stored bytes of the packed row are gzip data: written to a file, gzip -dc gives back the
    // 7000 bytes.
    const std::string gz = File("stored.gz", after[2].second);
    EXPECT_EQ(CommandOutput({"gzip", "-dc", gz}), ReadFile(packed));
    ASSERT_EQ(callback.originals.size(), 1u);
    EXPECT_EQ(callback.originals[0].fate, OriginalFate::Destroyed);
    EXPECT_FALSE(PathExists(marked));
    QuietOpening quiet;
    EXPECT_EQ(VerifyArchive(path, Engine(), quiet), OperationResult::Done);
    // The new encrypted entry decodes, under the archive's own key, to the original's bytes.
    uint8_t digest[16];
    plat::FileIdentity ignored;
    ASSERT_TRUE(plat::CreateFolderTree(Engine().WorkFolder()));
    ASSERT_EQ(Engine().DigestOriginal(markedCopy, digest, &ignored), 0);
    // Entry 3 is the marked row, the fourth entry after the two old ones and packed.txt.
    EXPECT_EQ(Engine().EntryDecodesTo(path, 3, digest), 0);
}

TEST_F(AddTest, EachFailureLeavesTheArchiveAndTheOriginalsAsTheyWere) {
    const std::string marked = File("src/marked.txt", "still here");
    const std::string gone = Root() + "src/gone.txt";
    // In the full case 255 old entries plus two rows are more than the archive takes, so the add
    // stops at Check; cancelled has the callback stop after row 0 and records no failure.
    struct Case {
        const char* name;
        int entries;
        std::vector<ArchiveRow> rows;
        bool changeElsewhere;
        int stopAfterRow;
        OperationResult result;
        std::vector<FailureKind> kinds;
        ChangeStep step;
        bool failedPathIsArchive;
    } cases[] = {
        {"source gone", 2, {{marked, "", false, 0, false, true}, {gone, "", false, 0, true, false}}, false, -1,
         OperationResult::Failed, {FailureKind::SourceUnreadable}, ChangeStep::Prepare, false},
        {"full", 255, {{marked, "", false, 0, false, true}, {marked, "x\\", false, 0, false, false}}, false, -1,
         OperationResult::Failed, {FailureKind::ArchiveFull}, ChangeStep::Check, true},
        {"changed elsewhere", 2, {{marked, "", true, FLAG_DES, false, true}}, true, -1, OperationResult::Failed,
         {FailureKind::ArchiveChangedElsewhere}, ChangeStep::Lock, true},
        {"cancelled", 2, {{marked, "", true, FLAG_DES, true, true}, {marked, "y\\", false, 0, true, false}}, false, 0,
         OperationResult::Cancelled, {}, ChangeStep::Check, false},
    };
    // Counter giving each case its own archive file: a0.enc, a1.enc and so on.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Opened("a" + std::to_string(made++) + ".enc", c.entries);
        // Identity taken before any rewrite: in the changed-elsewhere case AddToArchive is handed
        // this older identity and fails at the Lock step.
        const plat::FileIdentity read = plat::IdentityOfPath(path);
        if (c.changeElsewhere) {
            // Rewritten in place by another program: the same bytes, another version of the file.
            ASSERT_TRUE(WriteFile(path, ReadFile(path)));
        }
        // Bytes read after the rewrite, so the check below compares against what the add found on
        // disk.
        const std::string bytes = ReadFile(path);
        RecordingRows callback;
        callback.stopAfterRow = c.stopAfterRow;
        ASSERT_TRUE(plat::CreateFolderTree(Engine().WorkFolder()));
        const ChangeOutcome outcome = AddToArchive({path, c.rows, read, 1}, Engine(), archive_, callback);
        EXPECT_EQ(outcome.result, c.result) << ResultName(outcome.result);
        EXPECT_EQ(callback.Kinds(), c.kinds);
        if (!c.kinds.empty()) {
            EXPECT_EQ(callback.failedAt.back(), c.step);
            EXPECT_EQ(callback.failures.back().path, c.failedPathIsArchive ? path : gone);
        }
        EXPECT_EQ(ReadFile(path), bytes);
        EXPECT_EQ(ReadFile(marked), "still here");
        // No failing case reports a fate for any original, marked or not, and none leaves the
        // archive's lock file behind.
        EXPECT_TRUE(callback.originals.empty());
        EXPECT_FALSE(PathExists(ArchiveLockPath(path)));
    }
}

}  // namespace
