// Input the format cannot hold: crafted directories the reader must refuse without
// reading past its table or name buffer, sizes the writers must refuse before writing
// anything, and files that end early during a copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include "archive_bytes.h"
#include "platform/files.h"
#include "archive/selfextractor.h"

namespace {

constexpr uint8_t kFingerprint[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr uint8_t kWrapped[32] = {};

const std::vector<CraftedEntry> kTwoEntries = {{"a.txt", "abc", 0}, {"b.txt", "bbbb", FLAG_DES}};

CraftedLies Count(uint32_t count) {
    CraftedLies lies;
    lies.overrideCount = true;
    lies.count = count;
    return lies;
}
CraftedLies NameLength(int entry, uint32_t length) {
    CraftedLies lies;
    lies.lyingEntry = entry;
    lies.overrideNameLength = true;
    lies.nameLength = length;
    return lies;
}
CraftedLies Data(int entry, uint32_t offset, uint32_t size) {
    CraftedLies lies;
    lies.lyingEntry = entry;
    lies.overrideOffset = lies.overrideSize = true;
    lies.offset = offset;
    lies.size = size;
    return lies;
}

struct CraftedCase {
    const char* label;
    Bytes bytes;
    int result;
};

// Honest records with one-byte data each.
std::vector<CraftedEntry> ManyEntries(int count) {
    std::vector<CraftedEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back({"e" + std::to_string(i), "d", 0});
    return entries;
}

// Enough bytes before the directory that a 1001-byte name would still lie inside the file.
const std::vector<CraftedEntry> kLongDataFirst = {{"a.txt", std::string(3000, 'a'), 0}, {"b.txt", "b", 0}};

// kTwoEntries: data 0..6, record 0 at 7 (21 bytes), record 1 at 28 (21 bytes), count at 49,
// file length 127.
std::vector<CraftedCase> CraftedCases() {
    return {
        {"control: the honest archive", CraftArchive(kTwoEntries), ARCHIVE_SUCCESS},
        {"control: data reaching the directory's first byte", CraftArchive(kTwoEntries, Data(1, 3, 4)),
         ARCHIVE_SUCCESS},
        {"control: 256 records", CraftArchive(ManyEntries(256)), ARCHIVE_SUCCESS},
        {"control: 257 records", CraftArchive(ManyEntries(257)), ARCHIVE_SUCCESS},
        {"count 257 with two records", CraftArchive(kTwoEntries, Count(257)), ARCHIVE_FILE_ERROR},
        {"count 100,000,000 in 127 bytes", CraftArchive(kTwoEntries, Count(100000000u)), ARCHIVE_FILE_ERROR},
        {"count 0x7FFFFFFF", CraftArchive(kTwoEntries, Count(0x7FFFFFFFu)), ARCHIVE_FILE_ERROR},
        {"count 176 over data bytes the shortest records would fit",
         CraftArchive(kLongDataFirst, Count(176)), ARCHIVE_FILE_ERROR},
        {"count 0x80000000", CraftArchive(kTwoEntries, Count(0x80000000u)), ARCHIVE_FILE_ERROR},
        {"count 0xFFFFFFFF", CraftArchive(kTwoEntries, Count(0xFFFFFFFFu)), ARCHIVE_FILE_ERROR},
        {"count 3 with two records: directory runs past the start", CraftArchive(kTwoEntries, Count(3)),
         ARCHIVE_FILE_ERROR},
        {"count 256 with two records", CraftArchive(kTwoEntries, Count(256)), ARCHIVE_FILE_ERROR},
        {"name length 0", CraftArchive(kTwoEntries, NameLength(1, 0)), ARCHIVE_FILE_ERROR},
        {"name length 1001", CraftArchive(kTwoEntries, NameLength(1, 1001)), ARCHIVE_FILE_ERROR},
        {"name length 1001 inside the file", CraftArchive(kLongDataFirst, NameLength(1, 1001)),
         ARCHIVE_FILE_ERROR},
        {"an honest name of 1001 bytes", CraftArchive({{"a.txt", "abc", 0}, {std::string(1001, 'n'), "b", 0}}),
         ARCHIVE_FILE_ERROR},
        {"control: a long name that the file holds", CraftArchive({{"a.txt", std::string(3000, 'a'), 0},
                                                                    {std::string(1000, 'n'), "b", 0}}),
         ARCHIVE_SUCCESS},
        {"name length 0xFFFFFFFF", CraftArchive(kTwoEntries, NameLength(0, 0xFFFFFFFFu)), ARCHIVE_FILE_ERROR},
        {"name length 1000 past the start of the file", CraftArchive(kTwoEntries, NameLength(1, 1000)),
         ARCHIVE_FILE_ERROR},
        {"name length reaching exactly the start", CraftArchive(kTwoEntries, NameLength(0, 5 + 7 + 8)),
         ARCHIVE_FILE_ERROR},
        {"data offset past the end", CraftArchive(kTwoEntries, Data(0, 1000, 3)), ARCHIVE_FILE_ERROR},
        {"data offset 0x7FFFFFFF", CraftArchive(kTwoEntries, Data(0, 0x7FFFFFFFu, 1)), ARCHIVE_FILE_ERROR},
        {"offset plus size wraps 32 bits", CraftArchive(kTwoEntries, Data(1, 0xFFFFFFF0u, 0x20)),
         ARCHIVE_FILE_ERROR},
        {"size 0xFFFFFFFF", CraftArchive(kTwoEntries, Data(0, 0, 0xFFFFFFFFu)), ARCHIVE_FILE_ERROR},
        {"size one byte into the directory", CraftArchive(kTwoEntries, Data(1, 3, 5)), ARCHIVE_FILE_ERROR},
        {"data inside the trailer", CraftArchive(kTwoEntries, Data(0, 100, 4)), ARCHIVE_FILE_ERROR},
        {"data inside the directory", CraftArchive(kTwoEntries, Data(0, 10, 2)), ARCHIVE_FILE_ERROR},
    };
}

TEST(ArchiveRefusal, CraftedDirectoriesAreRefusedWithAnEmptyTable) {
    ScratchFolder temp;
    for (const CraftedCase& c : CraftedCases()) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(WriteFile(temp / "c.enc", c.bytes));
        CPayloadArchive archive;
        EXPECT_EQ(archive.ReadDirectory(temp / "c.enc"), c.result);
        if (c.result == ARCHIVE_SUCCESS) {
            EXPECT_GE(archive.GetEntryCount(), 2);
            continue;
        }
        EXPECT_FALSE(archive.TrailerWasCorrupt());
        EXPECT_EQ(archive.GetEntryCount(), 0);
        EXPECT_EQ(archive.DirectoryLength(), 0u);
        for (int i = 0; i < MAX_ENTRIES; ++i) ASSERT_EQ(archive.GetEntry(i).name, "") << i;
        // Nothing to extract from a refused directory.
        EXPECT_EQ(archive.ExtractEntry(0, temp / "c.enc", temp / "out"), ARCHIVE_FILE_ERROR);
        EXPECT_FALSE(plat::FolderExists(temp / "out"));
    }
}

TEST(ArchiveRefusal, RefusalAfterAGoodReadLeavesNoStaleEntries) {
    ScratchFolder temp;
    ASSERT_TRUE(WriteFile(temp / "good.enc", CraftArchive(kTwoEntries)));
    ASSERT_TRUE(WriteFile(temp / "bad.enc", CraftArchive(kTwoEntries, Data(0, 1000, 3))));
    CPayloadArchive archive;
    ASSERT_EQ(archive.ReadDirectory(temp / "good.enc"), ARCHIVE_SUCCESS);
    EXPECT_EQ(archive.ReadDirectory(temp / "bad.enc"), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(archive.GetEntryCount(), 0);
    EXPECT_EQ(archive.GetEntry(1).name, "");
}

TEST(ArchiveRefusal, FileLongerThanAnyArchiveIsRefused) {
    // A valid-looking tail 2^31 bytes into a sparse file: positions there fit no stored value.
    ScratchFolder temp;
    const Bytes tail = CraftArchive({{"a.txt", "abc", 0}}, Data(0, 0, 3));
    const std::string path = temp / "long.enc";
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(fseeko(out, 0x80000000LL, SEEK_SET), 0);
    ASSERT_EQ(fwrite(tail.data(), 1, tail.size(), out), tail.size());
    ASSERT_EQ(fclose(out), 0);
    CPayloadArchive archive;
    EXPECT_EQ(archive.ReadDirectory(path), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(archive.GetEntryCount(), 0);
}

// Sizes past the format's limits, made with sparse files so that nothing large is written.
class WriterLimits : public ::testing::Test {
protected:
    std::string Sparse(const std::string& name, off_t length) {
        const std::string path = temp / name;
        EXPECT_TRUE(WriteFile(path, ""));
        EXPECT_EQ(truncate(path.c_str(), length), 0);
        return path;
    }
    void ExpectRefused(CPayloadArchive::WriteRefusal why, int entry) {
        ASSERT_TRUE(WriteFile(temp / "old.enc", "old archive"));
        EXPECT_EQ(archive.CreateArchiveFile(temp / "new.enc", kFingerprint, kWrapped), ARCHIVE_FILE_ERROR);
        EXPECT_EQ(archive.LastWriteRefusal(), why);
        EXPECT_EQ(archive.RefusedEntry(), entry);
        EXPECT_FALSE(plat::FileExists(temp / "new.enc"));
        // An existing file at the target is not truncated either.
        EXPECT_EQ(archive.CreateArchiveFile(temp / "old.enc", kFingerprint, kWrapped), ARCHIVE_FILE_ERROR);
        EXPECT_EQ(ReadFile(temp / "old.enc"), "old archive");
        // Nor is an open output written to.
        FILE* out = fopen((temp / "old.enc").c_str(), "ab");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(archive.WriteArchive(out, kFingerprint, kWrapped), ARCHIVE_FILE_ERROR);
        fclose(out);
        EXPECT_EQ(ReadFile(temp / "old.enc"), "old archive");
        EXPECT_EQ(archive.LastWriteRefusal(), why);
    }

    ScratchFolder temp;
    CPayloadArchive archive;
};

TEST_F(WriterLimits, EntryOf2GiBIsNamed) {
    ASSERT_TRUE(WriteFile(temp / "small.txt", "small"));
    ASSERT_TRUE(archive.AddEntry(temp / "small.txt", 0));
    ASSERT_TRUE(archive.AddEntry(Sparse("big.bin", 0x80000000LL), 0));
    EXPECT_EQ(archive.GetEntry(1).storedSize, 0x80000000u);
    ExpectRefused(CPayloadArchive::WriteRefusal::EntryTooLarge, 1);
    EXPECT_EQ(archive.GetEntry(archive.RefusedEntry()).sourcePath, temp / "big.bin");
}

TEST_F(WriterLimits, EntryBeyond4GiBIsRecordedAsTooLarge) {
    ASSERT_TRUE(archive.AddEntry(Sparse("huge.bin", 5LL << 30), 0));
    EXPECT_EQ(archive.GetEntry(0).storedSize, 0xFFFFFFFFu);
    ExpectRefused(CPayloadArchive::WriteRefusal::EntryTooLarge, 0);
}

TEST_F(WriterLimits, EntriesThatFitAloneButNotTogether) {
    ASSERT_TRUE(archive.AddEntry(Sparse("one.bin", 0x40000000LL), 0));
    ASSERT_TRUE(archive.AddEntry(Sparse("two.bin", 0x40000000LL), 0));
    ExpectRefused(CPayloadArchive::WriteRefusal::EntryTooLarge, 1);
}

TEST_F(WriterLimits, DirectoryAndTrailerPushTheArchivePastTheLimit) {
    // Data fits below 2^31; its record, the trailer and the fingerprint do not.
    ASSERT_TRUE(archive.AddEntry(Sparse("edge.bin", 0x7FFFFFFFLL - 50), 0));
    ExpectRefused(CPayloadArchive::WriteRefusal::ArchiveTooLarge, -1);
}

TEST_F(WriterLimits, LargestArchivePassesTheCheckAndOneByteMoreDoesNot) {
    // 2^31-1 bytes in all: data, one record (16 + "edge.bin"), 62 trailer bytes and the
    // 16 fingerprint bytes.
    const off_t largest = 0x7FFFFFFFLL - (16 + 8) - 62 - 16;
    ASSERT_TRUE(archive.AddEntry(Sparse("edge.bin", largest), 0));
    // The check passes; the source is gone, so the writer stops there without copying.
    ASSERT_EQ(remove((temp / "edge.bin").c_str()), 0);
    EXPECT_EQ(archive.CreateArchiveFile(temp / "edge.enc", kFingerprint, kWrapped), ARCHIVE_SOURCE_OPEN_FAILED);
    EXPECT_EQ(archive.LastWriteRefusal(), CPayloadArchive::WriteRefusal::None);

    archive.ResetEntries();
    ASSERT_TRUE(archive.AddEntry(Sparse("edge.bin", largest + 1), 0));
    ExpectRefused(CPayloadArchive::WriteRefusal::ArchiveTooLarge, -1);
}

TEST_F(WriterLimits, NameLongerThan1000BytesIsNamed) {
    ASSERT_TRUE(WriteFile(temp / "x.txt", "x"));
    ASSERT_TRUE(archive.AddEntry(temp / "x.txt", 0));
    ASSERT_TRUE(archive.AddEntry(temp / "x.txt", "\\" + std::string(994, 'd') + "\\", 0));
    ASSERT_EQ(archive.GetEntry(1).name.size(), 1001u);
    ExpectRefused(CPayloadArchive::WriteRefusal::NameLength, 1);
}

TEST_F(WriterLimits, SelfDecryptingFileCountsTheStub) {
    const std::string stub = Sparse("stub.exe", 0x7FFFFFFFLL - 100);
    ASSERT_TRUE(WriteFile(temp / "x.txt", "0123456789"));
    ASSERT_TRUE(archive.AddEntry(temp / "x.txt", 0));
    EXPECT_EQ(archive.CreateSelfDecryptingFile(stub, temp / "out.exe", kFingerprint, kWrapped),
              ARCHIVE_FILE_ERROR);
    EXPECT_EQ(archive.LastWriteRefusal(), CPayloadArchive::WriteRefusal::ArchiveTooLarge);
    EXPECT_FALSE(plat::FileExists(temp / "out.exe"));  // the stub was not even copied
}

TEST_F(WriterLimits, RefusalIsClearedByTheNextWrite) {
    ASSERT_TRUE(WriteFile(temp / "x.txt", "x"));
    ASSERT_TRUE(archive.AddEntry(temp / "x.txt", "\\" + std::string(994, 'd') + "\\", 0));
    EXPECT_EQ(archive.CreateArchiveFile(temp / "a.enc", kFingerprint, kWrapped), ARCHIVE_FILE_ERROR);
    archive.ResetEntries();
    ASSERT_TRUE(archive.AddEntry(temp / "x.txt", 0));
    EXPECT_EQ(archive.CreateArchiveFile(temp / "a.enc", kFingerprint, kWrapped), ARCHIVE_SUCCESS);
    EXPECT_EQ(archive.LastWriteRefusal(), CPayloadArchive::WriteRefusal::None);
    EXPECT_EQ(archive.RefusedEntry(), -1);
}

// A source that yields fewer bytes than recorded ends the write with a file error.
TEST(ShortReads, SourceTruncatedAfterAddEntryGives1005) {
    ScratchFolder temp;
    ASSERT_TRUE(WriteFile(temp / "a.txt", std::string(5000, 'a')));
    CPayloadArchive archive;
    ASSERT_TRUE(archive.AddEntry(temp / "a.txt", 0));
    ASSERT_EQ(truncate((temp / "a.txt").c_str(), 2500), 0);
    EXPECT_EQ(archive.CreateArchiveFile(temp / "s.enc", kFingerprint, kWrapped), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(archive.LastWriteRefusal(), CPayloadArchive::WriteRefusal::None);
    CPayloadArchive reader;
    EXPECT_NE(reader.ReadDirectory(temp / "s.enc"), ARCHIVE_SUCCESS);  // no valid tail was written
}

TEST(ShortWrites, OutputFailingHalfWayGives1005) {
    ScratchFolder temp;
    ASSERT_TRUE(WriteFile(temp / "a.txt", std::string(50000, 'a')));
    CPayloadArchive archive;
    ASSERT_TRUE(archive.AddEntry(temp / "a.txt", 0));
    int result;
    {
        FileSizeLimit limit(20000);
        result = archive.CreateArchiveFile(temp / "s.enc", kFingerprint, kWrapped);
    }
    EXPECT_EQ(result, ARCHIVE_FILE_ERROR);
    EXPECT_EQ(archive.LastWriteRefusal(), CPayloadArchive::WriteRefusal::None);
    // Everything was closed: the same table writes fine afterwards.
    EXPECT_EQ(archive.CreateArchiveFile(temp / "s.enc", kFingerprint, kWrapped), ARCHIVE_SUCCESS);
}

TEST(ShortReads, ArchiveTruncatedAfterItsDirectoryWasReadGives1005) {
    ScratchFolder temp;
    ASSERT_TRUE(WriteFile(temp / "t.enc", CraftArchive({{"big.txt", std::string(4000, 'b'), 0}})));
    CPayloadArchive archive;
    ASSERT_EQ(archive.ReadDirectory(temp / "t.enc"), ARCHIVE_SUCCESS);
    FILE* in = fopen((temp / "t.enc").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(truncate((temp / "t.enc").c_str(), 1500), 0);
    ASSERT_TRUE(plat::CreateFolderTree(temp / "out"));
    EXPECT_EQ(archive.CopyEntryData(in, 0, temp / "out"), ARCHIVE_FILE_ERROR);
    fclose(in);
    EXPECT_TRUE(TreeWithContents(temp / "out").empty());  // no partial file left behind
}

}  // namespace
