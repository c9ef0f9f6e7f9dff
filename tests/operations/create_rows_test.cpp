// Rows that follow one another on a thread: each row's working files hold its own bytes and
// nothing left over from the row before it, whatever their sizes and order.
#include <algorithm>

#include "archive_operation_fixture.h"
#include "bindings/workfolder.h"
#include "operations/create.h"
#include "operations/open.h"
#include "operations/verify.h"
#include "platform/files.h"
#include "test_bytes.h"
#include "test_files.h"

namespace {

class RowsInTurn : public ArchiveOperationTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ArchiveOperationTest::SetUp();
        Engine().SetPassPhrase(RIGHT_PASS_PHRASE);
        ASSERT_TRUE(PrepareNewArchiveKeys(Engine()));
    }
    CPayloadArchive archive_;
};

TEST_P(RowsInTurn, EachEntryDecodesToItsOwnFileAndNoWorkingFileStays) {
    // Long rows before short ones, a row large enough to be encrypted while it is compressed
    // among them, rows only compressed or only encrypted between the others.
    struct Source {
        std::string content;
        uint32_t algorithm;
        bool compress;
    };
    const std::vector<Source> sources = {
        {PatternBytes(300 * 1000, 1), FLAG_3DES, true},
        {PatternBytes(5000, 2), FLAG_DES, true},
        {"x", FLAG_DESX, true},
        {std::string(), FLAG_2DES, true},
        {PatternBytes(2 * 1024 * 1024, 3), FLAG_3DES, true},
        {PatternBytes(70 * 1000, 4), 0, true},
        {PatternBytes(900, 5), FLAG_DES, true},
        {PatternBytes(40 * 1000, 6), FLAG_3DES, false},
        {"the last and shortest but one", FLAG_3DES, true},
        {"z", FLAG_DES, true},
    };
    CreateRequest request;
    request.archivePath = Root() + "rows.enc";
    request.programFolder = LibraryFolder();
    request.threads = GetParam();
    std::vector<std::string> paths;
    for (size_t i = 0; i < sources.size(); ++i) {
        paths.push_back(File("src/file" + std::to_string(i) + ".bin", sources[i].content));
        request.rows.push_back(
            {paths.back(), "", sources[i].algorithm != 0, sources[i].algorithm, sources[i].compress, false});
    }
    RecordingRows callback;
    const ChangeOutcome outcome = CreateArchive(request, Engine(), archive_, callback);
    ASSERT_EQ(outcome.result, OperationResult::Done) << ResultName(outcome.result);
    EXPECT_TRUE(callback.failures.empty());

    std::vector<std::string> left = SnapshotTree(Engine().WorkFolder());
    left.erase(std::remove_if(left.begin(), left.end(),
                              [](const std::string& name) { return name.find(WORK_FOLDER_MARKER) != std::string::npos; }),
               left.end());
    EXPECT_EQ(left, std::vector<std::string>{});

    QuietOpening quiet;
    EXPECT_EQ(VerifyArchive(request.archivePath, Engine(), quiet), OperationResult::Done);
    const auto stored = Contents(request.archivePath);
    ASSERT_EQ(stored.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_TRUE(plat::CreateFolderTree(Engine().WorkFolder()));  // a finished run clears it away
        uint8_t digest[16];
        plat::FileIdentity ignored;
        ASSERT_EQ(Engine().DigestOriginal(paths[i], digest, &ignored), 0);
        EXPECT_EQ(Engine().EntryDecodesTo(request.archivePath, static_cast<int>(i), digest), 0);
        // Stored as long as the row alone in an archive of its own: no bytes of another row.
        CreateRequest alone = request;
        alone.archivePath = Root() + "alone" + std::to_string(i) + ".enc";
        alone.rows = {request.rows[i]};
        RecordingRows aloneCallback;
        ASSERT_EQ(CreateArchive(alone, Engine(), archive_, aloneCallback).result, OperationResult::Done);
        const auto own = Contents(alone.archivePath);
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(stored[i].second.size(), own[0].second.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, RowsInTurn, ::testing::Values(1, 2),
                         [](const auto& info) { return std::to_string(info.param) + "Threads"; });

}  // namespace
