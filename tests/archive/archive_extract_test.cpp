// Copying entries out of an archive: each by its index, with a stop request, and what
// happens to names that could leave the destination folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <random>

#include "archive_bytes.h"
#include "archive/entryname.h"
#include "hostile_names.h"
#include "platform/files.h"
#include "archive/selfextractor.h"

namespace {

constexpr uint8_t kFingerprint[16] = {};
constexpr uint8_t kWrapped[32] = {};

// A fixed seed gives the same bytes on every run; each byte is the low 8 bits of one generator
// output.
std::string RandomBytes(size_t length, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

// Each test gets a new scratch folder holding a freshly written archive of the six files below,
// and a reader that has read nothing yet, so every directory read happens inside the test's own
// calls.
class Extraction : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::CreateFolderTree(source));
        ASSERT_TRUE(plat::CreateFolderTree(destination));
        for (const auto& f : files) ASSERT_TRUE(WriteFile(source + f.file, f.data));
        CPayloadArchive writer;
        for (const auto& f : files) ASSERT_TRUE(writer.AddEntry(source + f.file, f.folderPart, f.flags));
        ASSERT_EQ(writer.CreateArchiveFile(archivePath, kFingerprint, kWrapped), ARCHIVE_SUCCESS);
        Bytes bytes = ReadFileBytes(archivePath);
        // Without these 16 bytes the magic would end the file, where the reader does not look for
        // it.
        bytes.resize(bytes.size() + 16, 0xAB);  // the file fingerprint the pipelines append
        ASSERT_TRUE(WriteFile(archivePath, bytes));
    }

    struct File {
        std::string file, folderPart, data;
        uint32_t flags;
    };
    ScratchFolder temp;
    const std::string source = temp / "src/";
    const std::string destination = temp / "dest/";
    const std::string archivePath = temp / "archive.enc";
    // Data offsets follow this order: empty.txt and small.txt at 0, x.txt at 3, the zeros at 14,
    // exactly.bin at 18, and random.bin from 1018 up to 71019.
    const std::vector<File> files = {
        {"empty.txt", "", "", 0},
        {"small.txt", "", "abc", 0},
        {"x.txt", "\\docs\\2000\\", "in a folder", FLAG_DELETE_ORIGINAL},
        {"zeros.bin.gz.~en", "", std::string("\0\0\x01\0", 4), FLAG_COMPRESSED | FLAG_DES},
        {"exactly.bin", "", std::string(1000, 'e'), 0},
        {"random.bin", "\\r\\", RandomBytes(70001, 7), FLAG_2DES},
    };
    CPayloadArchive archive;
};

// Flags and folder parts do not change the bytes copied, and the tree ends with exactly one file
// per entry and no folders.
TEST_F(Extraction, EveryEntryIsCopiedByteForByteUnderItsFilePart) {
    for (size_t i = 0; i < files.size(); ++i) {
        // Only the file part names the copy; the folder part is the operations' business.
        EXPECT_EQ(archive.ExtractEntry(static_cast<int>(i), archivePath, destination), ARCHIVE_SUCCESS);
        EXPECT_EQ(ReadFile(destination + files[i].file), files[i].data) << files[i].file;
    }
    EXPECT_EQ(TreeWithContents(destination).size(), files.size());
}

// The destination is given without its trailing '/', so the separator has to be added before
// random.bin is named.
TEST_F(Extraction, FolderWithoutTrailingSeparator) {
    std::string folder = destination;
    folder.pop_back();
    EXPECT_EQ(archive.ExtractEntry(5, archivePath, folder), ARCHIVE_SUCCESS);
    EXPECT_EQ(ReadFile(destination + "random.bin"), files[5].data);
}

TEST_F(Extraction, OneEntry) {
    EXPECT_EQ(archive.ExtractEntry(2, archivePath, destination), ARCHIVE_SUCCESS);
    EXPECT_EQ(TreeWithContents(destination), std::vector<std::string>{"x.txt in a folder"});
    EXPECT_EQ(archive.GetEntryCount(), static_cast<int>(files.size()));  // the directory was read
}

// An index equal to the count, index -1, a missing archive, a missing destination and a null input
// each return a failure, and the destination stays empty.
TEST_F(Extraction, FailuresGiveTheirResultsAndWriteNothing) {
    EXPECT_EQ(archive.ExtractEntry(static_cast<int>(files.size()), archivePath, destination), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(archive.ExtractEntry(-1, archivePath, destination), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(archive.ExtractEntry(0, temp / "missing.enc", destination), ARCHIVE_CANNOT_OPEN);
    EXPECT_EQ(archive.ExtractEntry(1, archivePath, temp / "no/such/folder"), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(archive.CopyEntryData(nullptr, 0, destination), ARCHIVE_FILE_ERROR);
    EXPECT_TRUE(TreeWithContents(destination).empty());
}

TEST_F(Extraction, ExistingFileIsReplacedOnSuccessAndKeptOnFailure) {
    ASSERT_TRUE(WriteFile(destination + "small.txt", "previous contents"));
    EXPECT_EQ(archive.ExtractEntry(1, archivePath, destination), ARCHIVE_SUCCESS);
    EXPECT_EQ(ReadFile(destination + "small.txt"), "abc");

    ASSERT_TRUE(WriteFile(destination + "random.bin", "previous contents"));
    // The directory is read while the file is whole, because truncation removes the end of the
    // file where it lies; the open handle then finds only 18982 of random.bin's 70001 bytes, from
    // offset 1018 up to 20000.
    ASSERT_EQ(archive.ReadDirectory(archivePath), ARCHIVE_SUCCESS);
    FILE* in = fopen(archivePath.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(truncate(archivePath.c_str(), 20000), 0);  // random.bin's data now ends early
    EXPECT_EQ(archive.CopyEntryData(in, 5, destination), ARCHIVE_FILE_ERROR);
    fclose(in);
    // The failed copy leaves neither a partial file nor a changed random.bin.
    EXPECT_EQ(TreeWithContents(destination),
              (std::vector<std::string>{"random.bin previous contents", "small.txt abc"}));
}

TEST_F(Extraction, ARaisedStopFlagEndsTheCopyAndKeepsTheExistingFile) {
    ASSERT_TRUE(WriteFile(destination + "random.bin", "previous contents"));
    ASSERT_EQ(archive.ReadDirectory(archivePath), ARCHIVE_SUCCESS);
    FILE* in = fopen(archivePath.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::atomic<int> stop{1};
    // Cleared first, so that ECANCELED can only come from the call.
    errno = 0;
    EXPECT_EQ(archive.CopyEntryData(in, 5, destination, &stop), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(errno, ECANCELED);
    stop.store(0);  // a lowered flag copies as before
    // The same handle still serves another entry after a stopped copy.
    EXPECT_EQ(archive.CopyEntryData(in, 1, destination, &stop), ARCHIVE_SUCCESS);
    fclose(in);
    EXPECT_EQ(TreeWithContents(destination),
              (std::vector<std::string>{"random.bin previous contents", "small.txt abc"}));
}

// The caller's working name is the file written; a name that is not a plain file name is
// refused with nothing written.
TEST_F(Extraction, CopyUnderAGivenWorkingName) {
    // CopyEntryData works from the table already read and a handle the caller opened.
    ASSERT_EQ(archive.ReadDirectory(archivePath), ARCHIVE_SUCCESS);
    FILE* in = fopen(archivePath.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(archive.CopyEntryData(in, 1, destination, "e1~small.txt"), ARCHIVE_SUCCESS);
    // Empty, dot, dot-dot, names holding '/' or a backslash, and a name climbing upward are all
    // refused.
    for (const char* refused : {"", ".", "..", "sub/x", "../x", "a\\b"})
        EXPECT_EQ(archive.CopyEntryData(in, 1, destination, refused), ARCHIVE_FILE_ERROR) << refused;
    fclose(in);
    EXPECT_EQ(TreeWithContents(destination), (std::vector<std::string>{"e1~small.txt abc"}));
}

TEST_F(Extraction, OutputFailingHalfWayLeavesNoPartialFileAndKeepsTheExistingOne) {
    ASSERT_TRUE(WriteFile(destination + "random.bin", "previous contents"));
    int result;
    {
        // Writes past 10000 bytes fail, so the 70001-byte copy breaks part way; the limit is
        // lifted at the brace, before the result is checked.
        FileSizeLimit limit(10000);  // random.bin has 70001 bytes
        result = archive.ExtractEntry(5, archivePath, destination);
    }
    EXPECT_EQ(result, ARCHIVE_FILE_ERROR);
    // No leftover working file sits beside the untouched original.
    EXPECT_EQ(TreeWithContents(destination), std::vector<std::string>{"random.bin previous contents"});
    EXPECT_EQ(archive.ExtractEntry(5, archivePath, destination), ARCHIVE_SUCCESS);  // nothing left open
    EXPECT_EQ(ReadFile(destination + "random.bin"), files[5].data);
}

// Every hostile name the format can carry (1 to 1000 bytes) is refused by every copy
// path, and nothing is written anywhere near the destination.
TEST(HostileNames, NothingIsWrittenForAHostileName) {
    // Each name gets its own scratch folder, with a file beside the destination and a folder and a
    // file inside it, so a write that escaped upward or into docs would change the snapshot.
    for (const EntryNameCase& hostile : kHostileEntryNames) {
        const std::string name(hostile.name);
        if (name.empty()) continue;  // a name length of 0 is refused by the reader itself
        SCOPED_TRACE(hostile.why);
        ScratchFolder temp;
        const std::string parent = temp / "parent/";
        const std::string destination = parent + "dest/";
        ASSERT_TRUE(plat::CreateFolderTree(destination + "docs"));
        ASSERT_TRUE(WriteFile(parent + "x", "parent's own x"));
        ASSERT_TRUE(WriteFile(destination + "keep.txt", "kept"));
        const std::string archivePath = temp / "h.enc";
        ASSERT_TRUE(WriteFile(archivePath, CraftArchive({{name, "EVIL", 0}})));
        // The snapshot covers the whole scratch folder, archive included, not just the
        // destination.
        const std::vector<std::string> before = TreeWithContents(temp.Path());

        CPayloadArchive archive;
        ASSERT_EQ(archive.ReadDirectory(archivePath), ARCHIVE_SUCCESS);  // listed, not extracted
        // The name comes back from the directory byte for byte.
        EXPECT_EQ(archive.GetEntry(0).name, name);
        FILE* in = fopen(archivePath.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        // Both copy paths refuse the same name with the same result.
        EXPECT_EQ(archive.CopyEntryData(in, 0, destination), ARCHIVE_UNSAFE_NAME);
        fclose(in);
        EXPECT_EQ(archive.ExtractEntry(0, archivePath, destination), ARCHIVE_UNSAFE_NAME);
        EXPECT_EQ(TreeWithContents(temp.Path()), before);
    }
}

// Each good name is written under the file part SplitEntryName gives, into a destination named
// without a trailing '/'.
TEST(HostileNames, GoodNamesAreExtractedUnderTheirFilePart) {
    for (const EntryNameCase& good : kGoodEntryNames) {
        SCOPED_TRACE(good.why);
        ScratchFolder temp;
        ASSERT_TRUE(plat::CreateFolderTree(temp / "dest"));
        const std::string name(good.name);
        ASSERT_TRUE(WriteFile(temp / "g.enc", CraftArchive({{name, "GOOD", 0}})));
        CPayloadArchive archive;
        EXPECT_EQ(archive.ExtractEntry(0, temp / "g.enc", temp / "dest"), ARCHIVE_SUCCESS);
        EXPECT_EQ(TreeWithContents(temp / "dest"), std::vector<std::string>{SplitEntryName(name).fileName + " GOOD"});
    }
}

}  // namespace
