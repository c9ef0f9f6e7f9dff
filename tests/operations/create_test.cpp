// Creating archives on disk with a recording callback and the built engine and compression.
#include <algorithm>

#include "archive_operation_fixture.h"
#include "operations/create.h"
#include "operations/open.h"
#include "operations/verify.h"
#include "bindings/workfolder.h"
#include "platform/files.h"
#include "run_command.h"
#include "test_files.h"

namespace {

// Writes the compressed bytes to "stored.gz" in the given folder and returns what "gzip -dc"
// prints for it. If the write fails it returns an empty string, and that fails any comparison with
// non-empty content.
std::string GunzipByTool(const std::string& folder, const std::string& compressed) {
    const std::string path = folder + "stored.gz";
    if (!WriteFile(path, compressed)) return "";
    return CommandOutput({"gzip", "-dc", path});
}

// Before each test body runs, the bindings hold RIGHT_PASS_PHRASE and fresh archive keys. If key
// preparation fails, the ASSERT in SetUp ends the test there.
class CreateTest : public ArchiveOperationTest {
protected:
    void SetUp() override {
        ArchiveOperationTest::SetUp();
        Engine().SetPassPhrase(RIGHT_PASS_PHRASE);
        ASSERT_TRUE(PrepareNewArchiveKeys(Engine()));
    }
    // Every request starts with two threads and the built libraries' folder as its program folder.
    // Tests that need one thread or a different folder change the field afterwards.
    CreateRequest Request(const std::string& name, std::vector<ArchiveRow> rows) {
        CreateRequest request;
        request.archivePath = Root() + name;
        request.rows = std::move(rows);
        request.programFolder = LibraryFolder();
        request.threads = 2;
        return request;
    }
    // The encrypt flag is derived from the algorithm, so 0 means stored without encryption. For
    // example, Row(p, "", FLAG_3DES, true) gives {p, "", true, FLAG_3DES, true, false}.
    static ArchiveRow Row(const std::string& path, const std::string& folder, uint32_t algorithm, bool compress,
                          bool deleteOriginal = false) {
        return {path, folder, algorithm != 0, algorithm, compress, deleteOriginal};
    }
    // Entries whose names contain WORK_FOLDER_MARKER are dropped first, so only working files left
    // behind by a row make the folder count as not empty.
    bool WorkFolderEmpty() {
        std::vector<std::string> left = SnapshotTree(Engine().WorkFolder());
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [](const std::string& name) { return name.find(WORK_FOLDER_MARKER) != std::string::npos; }),
                   left.end());
        return left.empty();
    }
    CPayloadArchive archive_;
};

// Three rows cover the cases: one stored plain under a folder, one compressed only, and one 3DES
// and compressed that is marked for deletion. Only the marked original may be gone afterwards.
TEST_F(CreateTest, WritesEveryRowAsAskedAndDestroysTheMarkedOriginalAfterTheReadBack) {
    const std::string plain = File("src/plain.txt", "stored as it is\n");
    const std::string packed = File("src/packed.log", std::string(20000, 'p') + "end");
    const std::string secret = File("src/secret.doc", "for no one else's eyes, repeated: " + std::string(900, 's'));
    // The copy is taken before the run because the run destroys the original. The digest used for
    // the decode check at the end is computed from this copy.
    const std::string secretCopy = File("copy/secret.doc", ReadFile(secret));
    // Folder parts use backslashes and end with one. The entry name is the folder part followed by
    // the file name, so "docs\\" gives "docs\\plain.txt", as checked further down.
    CreateRequest request = Request("made.enc", {Row(plain, "docs\\", 0, false), Row(packed, "", 0, true),
                                                 Row(secret, "deep\\er\\", FLAG_3DES, true, true)});
    RecordingRows callback;
    const ChangeOutcome outcome = CreateArchive(request, Engine(), archive_, callback);

    ASSERT_EQ(outcome.result, OperationResult::Done) << ResultName(outcome.result);
    EXPECT_TRUE(callback.failures.empty());
    // The identity the run returns must equal the identity of the file now at the archive path.
    EXPECT_EQ(outcome.identity, plat::IdentityOfPath(request.archivePath));
    EXPECT_EQ(callback.accepted, (std::vector<int>{0, 1, 2}));
    // Each step is expected once and in this order. RecordingRows drops a step that repeats the
    // previous one, so a step entered once per row still shows up only once.
    EXPECT_EQ(callback.steps, (std::vector<ChangeStep>{ChangeStep::Check, ChangeStep::Prepare, ChangeStep::Lock,
                                                      ChangeStep::Create, ChangeStep::Write, ChangeStep::Seal,
                                                      ChangeStep::Place, ChangeStep::DestroyOriginals,
                                                      ChangeStep::Finish}));
    ASSERT_EQ(callback.originals.size(), 1u);
    EXPECT_EQ(callback.originals[0].path, secret);
    EXPECT_EQ(callback.originals[0].fate, OriginalFate::Destroyed);
    EXPECT_FALSE(PathExists(secret));
    EXPECT_TRUE(PathExists(plain));
    EXPECT_TRUE(PathExists(packed));
    EXPECT_TRUE(WorkFolderEmpty());

    // Read back as any reader would: it verifies, opens with the pass phrase, and holds the
    // rows in order under the names the format gives them.
    QuietOpening quiet;
    EXPECT_EQ(VerifyArchive(request.archivePath, Engine(), quiet), OperationResult::Done);
    CPayloadArchive reader;
    // The archive is opened with a fresh archive object, not the one that wrote it, so the entries
    // come from what is on disk.
    const OpenOutcome opened = OpenArchive({request.archivePath}, Engine(), reader, quiet);
    ASSERT_EQ(opened.result, OperationResult::Done);
    ASSERT_EQ(opened.entries.size(), 3u);
    EXPECT_EQ(opened.entries[0].name, "docs\\plain.txt");
    EXPECT_EQ(opened.entries[0].flags, 0u);
    EXPECT_EQ(opened.entries[1].flags, FLAG_COMPRESSED);
    // The delete-original request is kept in the entry's flags next to the algorithm and
    // compression bits.
    EXPECT_EQ(opened.entries[2].flags, FLAG_3DES | FLAG_COMPRESSED | FLAG_DELETE_ORIGINAL);
    const std::string bytes = ReadFile(request.archivePath);
    // The archive's raw bytes are cut at the directory's dataOffset and storedSize. This gives
    // each entry exactly as stored, without decoding it.
    auto stored = [&](int i) {
        const PayloadEntry entry = reader.GetEntry(i);
        return bytes.substr(entry.dataOffset, entry.storedSize);
    };
    EXPECT_EQ(stored(0), ReadFile(plain));
    // The compressed entry is standard gzip: the gzip tool gives the file back.
    EXPECT_EQ(GunzipByTool(Root(), stored(1)), ReadFile(packed));
    // The encrypted entry decodes to the original's bytes (digest of an untouched copy).
    uint8_t digest[16];
    plat::FileIdentity ignored;
    ASSERT_EQ(Engine().DigestOriginal(secretCopy, digest, &ignored), 0);
    ASSERT_TRUE(plat::CreateFolderTree(Engine().WorkFolder()));  // a finished run clears it away
    // EntryDecodesTo returns 0 when entry 2 decodes to bytes whose digest matches the one taken
    // from the untouched copy.
    EXPECT_EQ(Engine().EntryDecodesTo(request.archivePath, 2, digest), 0);
}

// Every case must end with no file at the archive name, the marked original unchanged, no outcome
// reported for any original, and an empty work folder.
TEST_F(CreateTest, EachFailureLeavesNothingAtTheNameAndEveryOriginal) {
    const std::string text = File("src/a.txt", "some text");
    const std::string marked = File("src/marked.txt", "keep me unless archived");
    const std::string gone = Root() + "src/never-there.txt";
    const std::string emptyProgram = Root() + "program/";
    ASSERT_TRUE(plat::CreateFolderTree(emptyProgram));
    // A run with 257 copies of one row is expected to fail with ArchiveFull at the Check step.
    // That failure names the archive path, not a source.
    std::vector<ArchiveRow> tooMany(257, Row(text, "", 0, false));

    // A missing source is found at Prepare when the row is encrypted. When it is a plain row it is
    // found only at Write, after ArchiveNotWritten. An encrypted row with algorithm 0 counts as
    // LibraryUnusable. An ".exe" name with an empty program folder misses STUB_FILE_NAME. A stop
    // raised beforehand gives Cancelled with no failures.
    struct Case {
        const char* name;
        std::string archive;
        std::vector<ArchiveRow> rows;
        std::string programFolder;
        bool stopAtOnce;
        OperationResult result;
        std::vector<FailureKind> kinds;
        ChangeStep step;
        std::string failedPath;
    } cases[] = {
        {"source gone", "a.enc", {Row(marked, "", 0, false, true), Row(gone, "", FLAG_DES, true)}, "", false,
         OperationResult::Failed, {FailureKind::SourceUnreadable}, ChangeStep::Prepare, gone},
        {"plain source gone", "b.enc", {Row(marked, "", 0, false, true), Row(gone, "", 0, false)}, "", false,
         OperationResult::Failed, {FailureKind::ArchiveNotWritten, FailureKind::SourceUnreadable}, ChangeStep::Write,
         gone},
        {"unknown algorithm", "c.enc", {{text, "", true, 0, false, false}}, "", false, OperationResult::Failed,
         {FailureKind::LibraryUnusable}, ChangeStep::Prepare, text},
        {"too many", "d.enc", tooMany, "", false, OperationResult::Failed, {FailureKind::ArchiveFull},
         ChangeStep::Check, Root() + "d.enc"},
        {"stub missing", "e.exe", {Row(text, "", 0, false)}, emptyProgram, false, OperationResult::Failed,
         {FailureKind::LibraryUnusable}, ChangeStep::Check, emptyProgram + STUB_FILE_NAME},
        {"cancelled", "f.enc", {Row(marked, "", FLAG_DES, true, true)}, "", true, OperationResult::Cancelled, {},
         ChangeStep::Check, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateRequest request = Request(c.archive, c.rows);
        // An empty programFolder in a case keeps the folder that Request filled in.
        if (!c.programFolder.empty()) request.programFolder = c.programFolder;
        RecordingRows callback;
        // The flag is raised before CreateArchive starts, so the first time the run reads StopFlag
        // it already sees the stop.
        if (c.stopAtOnce) callback.stop.store(1);
        const ChangeOutcome outcome = CreateArchive(request, Engine(), archive_, callback);
        EXPECT_EQ(outcome.result, c.result) << ResultName(outcome.result);
        EXPECT_EQ(callback.Kinds(), c.kinds);
        // The step and path are checked only when failures are expected, because back() on an
        // empty vector would not be valid.
        if (!c.kinds.empty()) {
            EXPECT_EQ(callback.failedAt.back(), c.step);
            EXPECT_EQ(callback.failures.back().path, c.failedPath);
        }
        EXPECT_FALSE(PathExists(request.archivePath));
        // The marked file appears, marked for deletion, in three of the cases. It must come
        // through every failure with its content unchanged.
        EXPECT_EQ(ReadFile(marked), "keep me unless archived");
        EXPECT_TRUE(callback.originals.empty());
        EXPECT_TRUE(WorkFolderEmpty());
    }
}

// whenChosen records the path's identity while nothing is there. The file written next makes the
// run fail at Lock with ArchiveChangedElsewhere. That file and the source marked for deletion both
// stay as they were.
TEST_F(CreateTest, AFileAnotherProgramPutAtTheNameMeanwhileIsLeftAlone) {
    const std::string text = File("src/a.txt", "some text");
    CreateRequest request = Request("taken.enc", {Row(text, "", FLAG_DESX, true, true)});
    request.whenChosen = plat::IdentityOfPath(request.archivePath);  // nothing there yet
    ASSERT_TRUE(WriteFile(request.archivePath, "another program's file"));
    RecordingRows callback;
    const ChangeOutcome outcome = CreateArchive(request, Engine(), archive_, callback);
    EXPECT_EQ(outcome.result, OperationResult::Failed);
    ASSERT_EQ(callback.Kinds(), std::vector<FailureKind>{FailureKind::ArchiveChangedElsewhere});
    EXPECT_EQ(callback.failedAt, std::vector<ChangeStep>{ChangeStep::Lock});
    EXPECT_EQ(ReadFile(request.archivePath), "another program's file");
    EXPECT_EQ(ReadFile(text), "some text");
}

// Row 0's original is rewritten during the run. The run ends Partly, and that original is reported
// as ChangedWhileArchived and kept with its new content. The archive still verifies.
TEST_F(CreateTest, AnOriginalChangedAfterItWasReadIsKeptAndTheRunIsPartly) {
    const std::string first = File("src/first.txt", "first, as it was read");
    const std::string second = File("src/second.txt", "second file");
    CreateRequest request = Request("partly.enc", {Row(first, "", 0, false, true), Row(second, "", 0, false)});
    request.threads = 1;
    // Rewritten once its row was prepared, before the archive is written: the archive holds the
    // new bytes, the digest is of the old ones.
    struct Changing : RecordingRows {
        std::string path;
        void RowAccepted(int row) override {
            RecordingRows::RowAccepted(row);
            // The rewrite is done from inside the callback once row 0 is accepted. WriteFile's
            // result is not checked here.
            if (row == 0) WriteFile(path, "first, changed meanwhile");
        }
    } callback;
    callback.path = first;
    const ChangeOutcome outcome = CreateArchive(request, Engine(), archive_, callback);
    EXPECT_EQ(outcome.result, OperationResult::Partly) << ResultName(outcome.result);
    ASSERT_EQ(callback.originals.size(), 1u);
    EXPECT_EQ(callback.originals[0].fate, OriginalFate::ChangedWhileArchived);
    EXPECT_EQ(ReadFile(first), "first, changed meanwhile");
    QuietOpening quiet;
    EXPECT_EQ(VerifyArchive(request.archivePath, Engine(), quiet), OperationResult::Done);
}

}  // namespace
