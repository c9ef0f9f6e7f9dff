/*
 * Gives archive operation tests a work folder for the engine under Root(), helpers that write
 * source files and hand-built archives there, and a reader that returns each entry as its name and
 * stored bytes. SetUp must run first, since File, HandMade and the engine's work all place their
 * paths under Root().
 */
#include "archive_operation_fixture.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "test_files.h"

// Keeps the order in which failures were recorded, so tests compare whole sequences.
std::vector<FailureKind> RecordingFailures::Kinds() const {
    std::vector<FailureKind> kinds;
    for (const OperationFailure& failure : failures) kinds.push_back(failure.kind);
    return kinds;
}

void ArchiveOperationTest::SetUp() {
    ASSERT_FALSE(Root().empty());
    engine_.SetWorkFolder(Root() + "work/");
    ASSERT_TRUE(plat::CreateFolderTree(engine_.WorkFolder()));
}

std::string ArchiveOperationTest::LibraryFolder() { return plat::WithTrailingSeparator(SEALVANE_BIN_DIR); }

std::string ArchiveOperationTest::File(const std::string& relative, const std::string& content) {
    const std::string path = Root() + relative;
    // The folder part keeps its trailing slash: root /t/ and src/a.txt give /t/src/.
    const size_t slash = path.rfind('/');
    EXPECT_TRUE(plat::CreateFolderTree(path.substr(0, slash + 1)));
    EXPECT_TRUE(WriteFile(path, content)) << path;
    return path;
}

std::string ArchiveOperationTest::HandMade(const std::string& name, const std::vector<HandEntry>& plainEntries,
                                           const std::string& prefix) {
    HandArchive maker(LibraryFolder(), RIGHT_PASS_PHRASE, Root() + "handwork/");
    std::vector<HandEntry> entries;
    for (const HandEntry& plain : plainEntries) {
        // Entries with flags 0 go in as given; others are first encoded by maker.Store with those
        // flags.
        const std::string stored = plain.flags == 0 ? plain.stored : maker.Store(plain.stored, plain.flags);
        EXPECT_FALSE(stored.empty()) << plain.name;
        entries.push_back({plain.name, stored, plain.flags});
    }
    const std::string path = Root() + name;
    EXPECT_TRUE(maker.Write(path, entries, prefix)) << path;
    return path;
}

std::vector<std::pair<std::string, std::string>> ArchiveOperationTest::Contents(const std::string& path) {
    CPayloadArchive reader;
    EXPECT_EQ(reader.ReadDirectory(path), ARCHIVE_SUCCESS) << path;
    const std::string bytes = ReadFile(path);
    std::vector<std::pair<std::string, std::string>> contents;
    for (int i = 0; i < reader.GetEntryCount(); ++i) {
        const PayloadEntry entry = reader.GetEntry(i);
        // Bytes are cut at dataOffset for storedSize, so what is compared is the stored form,
        // compressed or encrypted, not the plain content.
        contents.emplace_back(entry.name, bytes.substr(entry.dataOffset, entry.storedSize));
    }
    return contents;
}
