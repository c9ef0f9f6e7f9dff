// The archive file written and read back: the worked example byte for byte, the limits
// of names and entries, raw keys, and how the reader tells an archive from other files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "archive_bytes.h"
#include "archive/entryname.h"
#include "archive/selfextractor.h"

namespace {

// Each field has its own run of byte values, so the worked example below shows where each one
// lands.
constexpr uint8_t kPassPhraseFingerprint[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                                0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
constexpr uint8_t kWrappedKey[32] = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A,
                                     0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35,
                                     0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr uint8_t kFileFingerprint[16] = {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
                                          0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF};

// The writer stops after the magic; the 16-byte file fingerprint is appended here so that the
// reader accepts the file. A failing ASSERT in this helper ends only the helper, not the calling
// test.
void AppendFingerprint(const std::string& path) {
    Bytes bytes = ReadFileBytes(path);
    bytes.insert(bytes.end(), kFileFingerprint, kFileFingerprint + 16);
    ASSERT_TRUE(WriteFile(path, bytes));
}

// Each test gets a new scratch folder and an empty entry table.
class ArchiveFormat : public ::testing::Test {
protected:
    ScratchFolder temp;
    CPayloadArchive archive;
};

// One entry a.txt holding "abc", neither compressed nor encrypted: 102 bytes.
TEST_F(ArchiveFormat, WorkedExampleIsWrittenByteForByte) {
    ASSERT_TRUE(WriteFile(temp / "a.txt", "abc"));
    ASSERT_TRUE(archive.AddEntry(temp / "a.txt", 0));
    ASSERT_EQ(archive.CreateArchiveFile(temp / "a.enc", kPassPhraseFingerprint, kWrappedKey), ARCHIVE_SUCCESS);
    AppendFingerprint(temp / "a.enc");

    // 3 data bytes, a 21-byte record (offset, size, 5-byte name, name length, flags), then a tail
    // of 4 + 16 + 32 + 10 + 16 bytes: 3 + 21 + 78 = 102. The name length follows the name rather
    // than preceding it.
    const Bytes expected = {
        'a', 'b', 'c',                                                   // 0: the bytes abc
        0x00, 0x00, 0x00, 0x00,                                          // 3: data offset 0
        0x03, 0x00, 0x00, 0x00,                                          // 7: stored size 3
        'a', '.', 't', 'x', 't',                                         // 11: the name
        0x05, 0x00, 0x00, 0x00,                                          // 16: name length 5
        0x00, 0x00, 0x00, 0x00,                                          // 20: flags 0
        0x01, 0x00, 0x00, 0x00,                                          // 24: entry count 1
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,                  // 28: pass-phrase fingerprint
        0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
        0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,                  // 44: wrapped session key
        0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
        0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
        'K', 'O', 'V', 't', 'a', 'r', '0', '1', '0', '0',                // 76: magic
        0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,                  // 86: file fingerprint
        0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    };
    ASSERT_EQ(expected.size(), 102u);
    EXPECT_EQ(ReadFileBytes(temp / "a.enc"), expected);
    // Offsets are positions in the whole file; with no prefix the data starts at 0.
    EXPECT_EQ(archive.GetEntry(0).dataOffset, 0u);
}

TEST_F(ArchiveFormat, WorkedExampleIsReadBack) {
    ASSERT_TRUE(WriteFile(temp / "a.txt", "abc"));
    ASSERT_TRUE(archive.AddEntry(temp / "a.txt", 0));
    ASSERT_EQ(archive.CreateArchiveFile(temp / "a.enc", kPassPhraseFingerprint, kWrappedKey), ARCHIVE_SUCCESS);
    AppendFingerprint(temp / "a.enc");

    CPayloadArchive reader;
    ASSERT_EQ(reader.ReadDirectory(temp / "a.enc"), ARCHIVE_SUCCESS);
    ASSERT_EQ(reader.GetEntryCount(), 1);
    const PayloadEntry entry = reader.GetEntry(0);
    EXPECT_EQ(entry.name, "a.txt");
    EXPECT_EQ(entry.storedSize, 3u);
    EXPECT_EQ(entry.dataOffset, 0u);
    EXPECT_EQ(entry.flags, 0u);
    // The record starts right after the 3 data bytes, and the directory length counts from there
    // to the end of the file: 102 - 3 = 99, file fingerprint included.
    EXPECT_EQ(entry.recordPosition, 3u);
    // An entry that was read back has no source file.
    EXPECT_EQ(entry.sourcePath, "");
    EXPECT_EQ(reader.DirectoryLength(), 99u);
    EXPECT_EQ(0, std::memcmp(reader.PassPhraseFingerprint(), kPassPhraseFingerprint, 16));
    EXPECT_EQ(0, std::memcmp(reader.WrappedSessionKey(), kWrappedKey, 32));
    EXPECT_EQ(0, std::memcmp(reader.StoredFileFingerprint(), kFileFingerprint, 16));
    // Read back intact, so the trailer is not flagged as corrupt.
    EXPECT_FALSE(reader.TrailerWasCorrupt());
}

TEST_F(ArchiveFormat, SeveralEntriesLieBackToBackWithTheirFlags) {
    const struct { const char* file; const char* data; uint32_t flags; } files[] = {
        {"one.bin", "1", FLAG_DES},
        {"two.bin.gz.~en", "twotwo", FLAG_COMPRESSED | FLAG_3DES | FLAG_DELETE_ORIGINAL},
        {"empty.bin", "", 0},
        {"four.bin.gz", "4444", FLAG_COMPRESSED},
    };
    for (const auto& f : files) {
        ASSERT_TRUE(WriteFile(temp / f.file, f.data));
        ASSERT_TRUE(archive.AddEntry(temp / f.file, f.flags));
    }
    ASSERT_EQ(archive.CreateArchiveFile(temp / "m.enc", kPassPhraseFingerprint, kWrappedKey), ARCHIVE_SUCCESS);
    AppendFingerprint(temp / "m.enc");
    const std::string whole = ReadFile(temp / "m.enc");

    CPayloadArchive reader;
    ASSERT_EQ(reader.ReadDirectory(temp / "m.enc"), ARCHIVE_SUCCESS);
    ASSERT_EQ(reader.GetEntryCount(), 4);
    uint32_t offset = 0;
    // 1 + 6 + 0 + 4 = 11 data bytes, so the first record is at 11.
    uint32_t recordPosition = 1 + 6 + 0 + 4;  // the directory follows the data
    for (int i = 0; i < 4; ++i) {
        const PayloadEntry entry = reader.GetEntry(i);
        EXPECT_EQ(entry.name, files[i].file);
        EXPECT_EQ(entry.flags, files[i].flags);
        EXPECT_EQ(entry.dataOffset, offset);
        EXPECT_EQ(entry.storedSize, strlen(files[i].data));
        // The stored slice holds the data as written; flags do not change what is stored.
        EXPECT_EQ(whole.substr(entry.dataOffset, entry.storedSize), files[i].data);
        EXPECT_EQ(entry.recordPosition, recordPosition);
        offset += entry.storedSize;
        // Each record is four 32-bit fields plus the name: 11 + 16 + 7 for one.bin puts the second
        // record at 34.
        recordPosition += 16 + static_cast<uint32_t>(entry.name.size());
    }
    // The directory runs from the first record, at 11, to the end of the file.
    EXPECT_EQ(reader.DirectoryLength(), whole.size() - 11);
}

TEST_F(ArchiveFormat, NameOfOneThousandBytesRoundTrips) {
    // 1 + 993 + 1 folder bytes plus the 5 of x.txt make exactly 1000.
    const std::string folderPart = "\\" + std::string(993, 'd') + "\\";
    ASSERT_TRUE(WriteFile(temp / "x.txt", "data"));
    ASSERT_TRUE(archive.AddEntry(temp / "x.txt", folderPart, 0));
    ASSERT_EQ(archive.GetEntry(0).name.size(), 1000u);
    ASSERT_EQ(archive.CreateArchiveFile(temp / "n.enc", kPassPhraseFingerprint, kWrappedKey), ARCHIVE_SUCCESS);
    AppendFingerprint(temp / "n.enc");

    CPayloadArchive reader;
    ASSERT_EQ(reader.ReadDirectory(temp / "n.enc"), ARCHIVE_SUCCESS);
    EXPECT_EQ(reader.GetEntry(0).name, folderPart + "x.txt");
    // One record of 16 + 1000 bytes, then the 78-byte tail: count, both keys, magic and file
    // fingerprint.
    EXPECT_EQ(reader.DirectoryLength(), 16u + 1000u + 78u);
}

TEST_F(ArchiveFormat, KeysHoldingZeroBytesAreStoredRaw) {
    uint8_t fingerprint[16] = {};
    // Zero bytes early in each key would cut short a copy that stopped at the first zero, and the
    // file must still be 102 bytes with the keys at 28 and 44.
    fingerprint[15] = 0x7E;  // zeros up to the last byte
    uint8_t wrapped[32];
    for (int i = 0; i < 32; ++i) wrapped[i] = i % 2 ? 0x00 : static_cast<uint8_t>(i + 1);
    ASSERT_TRUE(WriteFile(temp / "a.txt", "abc"));
    ASSERT_TRUE(archive.AddEntry(temp / "a.txt", 0));
    ASSERT_EQ(archive.CreateArchiveFile(temp / "z.enc", fingerprint, wrapped), ARCHIVE_SUCCESS);
    AppendFingerprint(temp / "z.enc");

    const Bytes bytes = ReadFileBytes(temp / "z.enc");
    ASSERT_EQ(bytes.size(), 102u);
    EXPECT_EQ(Bytes(bytes.begin() + 28, bytes.begin() + 44), Bytes(fingerprint, fingerprint + 16));
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.begin() + 76), Bytes(wrapped, wrapped + 32));

    CPayloadArchive reader;
    ASSERT_EQ(reader.ReadDirectory(temp / "z.enc"), ARCHIVE_SUCCESS);
    EXPECT_EQ(0, std::memcmp(reader.PassPhraseFingerprint(), fingerprint, 16));
    EXPECT_EQ(0, std::memcmp(reader.WrappedSessionKey(), wrapped, 32));
}

TEST_F(ArchiveFormat, FolderPartKeepsItsLeadingBackslash) {
    ASSERT_TRUE(WriteFile(temp / "x.txt", "xyz"));
    ASSERT_TRUE(archive.AddEntry(temp / "x.txt", "\\docs\\2000\\", FLAG_DELETE_ORIGINAL));
    ASSERT_EQ(archive.CreateArchiveFile(temp / "f.enc", kPassPhraseFingerprint, kWrappedKey), ARCHIVE_SUCCESS);
    AppendFingerprint(temp / "f.enc");
    const std::string whole = ReadFile(temp / "f.enc");
    // The name is 16 bytes and keeps its leading backslash.
    EXPECT_EQ(whole.substr(3 + 8, 16), "\\docs\\2000\\x.txt");  // name after the data, offset, size

    CPayloadArchive reader;
    ASSERT_EQ(reader.ReadDirectory(temp / "f.enc"), ARCHIVE_SUCCESS);
    EXPECT_EQ(reader.GetEntry(0).name, "\\docs\\2000\\x.txt");
    // DisplayFolder drops the outer backslashes, so \docs\2000\x.txt shows as docs\2000.
    EXPECT_EQ(DisplayFolder(reader.GetEntry(0).name), "docs\\2000");
    EXPECT_EQ(reader.GetEntry(0).flags, FLAG_DELETE_ORIGINAL);
}

// 256 and 257 entries are laid out alike: the count is a 32-bit field, the table only
// memory. Checked against the hand-laid bytes, then read back.
TEST_F(ArchiveFormat, ArchivesAroundThe256thEntryAreWrittenAndReadAsLaidOut) {
    ASSERT_TRUE(WriteFile(temp / "a.txt", "abc"));
    ASSERT_TRUE(WriteFile(temp / "b.txt", "bbbb"));
    for (const int count : {256, 257}) {
        SCOPED_TRACE(count);
        CPayloadArchive writer;
        std::vector<CraftedEntry> crafted;
        for (int i = 0; i < count; ++i) {
            const bool odd = i % 2 == 1;
            const std::string folder = "\\f" + std::to_string(i) + "\\";
            ASSERT_TRUE(writer.AddEntry(temp / (odd ? "b.txt" : "a.txt"), folder, odd ? FLAG_DES : 0));
            crafted.push_back({folder + (odd ? "b.txt" : "a.txt"), odd ? "bbbb" : "abc", odd ? FLAG_DES : 0u});
        }
        ASSERT_EQ(writer.GetEntryCount(), count);
        const std::string path = temp / ("many" + std::to_string(count) + ".enc");
        ASSERT_EQ(writer.CreateArchiveFile(path, kPassPhraseFingerprint, kWrappedKey), ARCHIVE_SUCCESS);

        Bytes expected = CraftArchive(crafted);
        // The 74 bytes (16 + 10 + 32 + 16) of CraftArchive's own tail are dropped and the real
        // keys and magic put back; the writer's output has no file fingerprint.
        expected.resize(expected.size() - 16 - 10 - 32 - 16);  // up to the count: keys differ
        expected.insert(expected.end(), kPassPhraseFingerprint, kPassPhraseFingerprint + 16);
        expected.insert(expected.end(), kWrappedKey, kWrappedKey + 32);
        PutText(expected, "KOVtar0100");
        // Compared before the file fingerprint is appended.
        EXPECT_EQ(ReadFileBytes(path), expected);

        AppendFingerprint(path);
        CPayloadArchive reader;
        ASSERT_EQ(reader.ReadDirectory(path), ARCHIVE_SUCCESS);
        ASSERT_EQ(reader.GetEntryCount(), count);
        // Indices on both sides of the 256th entry, and the last one.
        for (const int i : {0, 1, 255, count - 1}) {
            EXPECT_EQ(reader.GetEntry(i).name, crafted[i].name) << i;
            EXPECT_EQ(reader.GetEntry(i).flags, crafted[i].flags) << i;
            // The reader's offsets equal those the writer recorded.
            EXPECT_EQ(reader.GetEntry(i).dataOffset, writer.GetEntry(i).dataOffset) << i;
        }
        EXPECT_EQ(reader.GetEntry(count).name, "");  // no entry beyond the count
    }
}

// A directory of several hundred kilobytes is read in pieces: records of every length
// cross the pieces' borders and all come back whole.
TEST_F(ArchiveFormat, ADirectoryLongerThanOneReadIsReadWhole) {
    std::vector<CraftedEntry> crafted;
    for (int i = 0; i < 1500; ++i) {
        // Lengths step by 37 and wrap, so they always lie between 1 and MAX_NAME_LENGTH.
        const size_t length = 1 + (static_cast<size_t>(i) * 37) % MAX_NAME_LENGTH;
        std::string name(length, static_cast<char>('a' + i % 26));
        name[0] = static_cast<char>('A' + i % 26);
        // Data of 0 to 2 bytes keeps the offsets moving, and the flags take 64 different values.
        crafted.push_back({name, std::string(static_cast<size_t>(i % 3), 'd'), static_cast<uint32_t>(i % 64)});
    }
    ASSERT_TRUE(WriteFile(temp / "long.enc", CraftArchive(crafted)));
    ASSERT_EQ(archive.ReadDirectory(temp / "long.enc"), ARCHIVE_SUCCESS);
    ASSERT_EQ(archive.GetEntryCount(), 1500);
    uint32_t offset = 0;
    for (int i = 0; i < 1500; ++i) {
        const PayloadEntry entry = archive.GetEntry(i);
        ASSERT_EQ(entry.name, crafted[i].name) << i;
        ASSERT_EQ(entry.flags, crafted[i].flags) << i;
        ASSERT_EQ(entry.dataOffset, offset) << i;
        ASSERT_EQ(entry.storedSize, crafted[i].data.size()) << i;
        offset += static_cast<uint32_t>(crafted[i].data.size());
    }
    // Without a prefix the first record sits right after all the data, at the sum of the sizes.
    EXPECT_EQ(archive.GetEntry(0).recordPosition, offset);
    EXPECT_EQ(archive.DirectoryLength(), ReadFileBytes(temp / "long.enc").size() - offset);
}

TEST_F(ArchiveFormat, AddEntryRefusesWhatItCannotRead) {
    ASSERT_TRUE(WriteFile(temp / "a.txt", "abc"));
    ASSERT_TRUE(archive.AddEntry(temp / "a.txt", 0));
    // A missing file and a folder are both refused and leave the count at 1.
    EXPECT_FALSE(archive.AddEntry(temp / "missing.txt", 0));
    EXPECT_FALSE(archive.AddEntry(temp.Path(), 0));  // a folder
    EXPECT_EQ(archive.GetEntryCount(), 1);
    // Reset empties the table; an index past it gives an empty name and source path.
    archive.ResetEntries();
    EXPECT_EQ(archive.GetEntryCount(), 0);
    EXPECT_EQ(archive.GetEntry(0).name, "");
    EXPECT_EQ(archive.GetEntry(0).sourcePath, "");
}

TEST_F(ArchiveFormat, WriteArchiveAppendsAtTheEndOfTheOutput) {
    ASSERT_TRUE(WriteFile(temp / "a.txt", "abc"));
    ASSERT_TRUE(archive.AddEntry(temp / "a.txt", 0));
    FILE* out = fopen((temp / "p.bin").c_str(), "w+b");
    ASSERT_NE(out, nullptr);
    fputs("PREFIX", out);
    fseek(out, 0, SEEK_SET);  // the writer goes to the end itself
    // WriteArchive writes to a file the caller opened and returns 0 on success.
    EXPECT_EQ(archive.WriteArchive(out, kPassPhraseFingerprint, kWrappedKey), 0);
    fclose(out);
    const std::string whole = ReadFile(temp / "p.bin");
    // 6 prefix bytes plus the 86 bytes of the worked example without its file fingerprint.
    ASSERT_EQ(whole.size(), 6u + 86u);
    EXPECT_EQ(whole.substr(0, 9), "PREFIXabc");
    // The recorded offset is 6, a position in the whole file, and it is what the record holds at
    // bytes 9 to 12.
    EXPECT_EQ(archive.GetEntry(0).dataOffset, 6u);
    EXPECT_EQ(whole.substr(9, 4), std::string("\x06\0\0\0", 4));
    EXPECT_EQ(whole.substr(whole.size() - 10), "KOVtar0100");
}

TEST_F(ArchiveFormat, WritersRefuseAnEmptyTable) {
    // With no entries no output file is created, and an output already open gets no bytes.
    EXPECT_EQ(archive.CreateArchiveFile(temp / "e.enc", kPassPhraseFingerprint, kWrappedKey), ARCHIVE_NO_ENTRIES);
    EXPECT_FALSE(std::ifstream(temp / "e.enc").good());
    FILE* out = fopen((temp / "e2.enc").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(archive.WriteArchive(out, kPassPhraseFingerprint, kWrappedKey), ARCHIVE_NO_ENTRIES);
    fclose(out);
    EXPECT_TRUE(ReadFileBytes(temp / "e2.enc").empty());
}

TEST_F(ArchiveFormat, SourceThatVanishedGives1006) {
    ASSERT_TRUE(WriteFile(temp / "a.txt", "abc"));
    ASSERT_TRUE(WriteFile(temp / "b.txt", "bcd"));
    ASSERT_TRUE(archive.AddEntry(temp / "a.txt", 0));
    ASSERT_TRUE(archive.AddEntry(temp / "b.txt", 0));
    // The source goes after AddEntry, so the failure only shows while writing.
    ASSERT_EQ(remove((temp / "b.txt").c_str()), 0);
    EXPECT_EQ(archive.CreateArchiveFile(temp / "v.enc", kPassPhraseFingerprint, kWrappedKey),
              ARCHIVE_SOURCE_OPEN_FAILED);
    EXPECT_EQ(ReadFile(temp / "v.enc"), "abc");  // what was written stays, without a tail
}

TEST_F(ArchiveFormat, OutputThatCannotBeCreatedGives1005) {
    ASSERT_TRUE(WriteFile(temp / "a.txt", "abc"));
    ASSERT_TRUE(archive.AddEntry(temp / "a.txt", 0));
    EXPECT_EQ(archive.CreateArchiveFile(temp / "no/such/folder/a.enc", kPassPhraseFingerprint, kWrappedKey),
              ARCHIVE_FILE_ERROR);
    // The failure shows only in the result; LastWriteRefusal stays None.
    EXPECT_EQ(archive.LastWriteRefusal(), CPayloadArchive::WriteRefusal::None);
}

// How the reader tells an archive from other files, by the file's bytes.
struct TailCase {
    // One file's bytes, the result ReadDirectory must give, and whether it must report a corrupt
    // trailer.
    const char* label;
    Bytes bytes;
    int result;
    bool trailerCorrupt;
};

// Before-many zero bytes, the magic, then after-many bytes of 0x55.
Bytes MagicThen(size_t before, size_t after) {
    Bytes bytes(before, 0);
    PutText(bytes, "KOVtar0100");
    bytes.resize(bytes.size() + after, 0x55);
    return bytes;
}

// The 102-byte crafted worked example with one byte replaced.
Bytes WorkedExampleWith(size_t position, uint8_t value) {
    Bytes bytes = CraftArchive({{"a.txt", "abc", 0}});
    bytes[position] = value;
    return bytes;
}

TEST_F(ArchiveFormat, ReaderTellsArchivesFromOtherFiles) {
    // Below 26 bytes (magic plus 16) there is no room for the magic. With the magic 16 bytes from
    // the end but fewer than 52 bytes before it (count 4, keys 16 and 32), the trailer is corrupt:
    // 51 is one short. The magic must end exactly 16 bytes before the end, and 52 zero bytes give
    // a count of 0. A changed last byte or pass-phrase fingerprint byte still reads.
    const TailCase cases[] = {
        {"empty file", {}, ARCHIVE_WRONG_MAGIC, false},
        {"one byte", Bytes(1, 'K'), ARCHIVE_WRONG_MAGIC, false},
        {"15 bytes", Bytes(15, 0), ARCHIVE_WRONG_MAGIC, false},
        {"magic and 15 bytes (25)", MagicThen(0, 15), ARCHIVE_WRONG_MAGIC, false},
        {"26 bytes without magic", Bytes(26, 'K'), ARCHIVE_WRONG_MAGIC, false},
        {"magic and 16 bytes (26)", MagicThen(0, 16), ARCHIVE_FILE_ERROR, true},
        {"trailer one byte short (77)", MagicThen(51, 16), ARCHIVE_FILE_ERROR, true},
        {"magic one byte early", MagicThen(60, 17), ARCHIVE_WRONG_MAGIC, false},
        {"magic with a changed letter", WorkedExampleWith(76, 'k'), ARCHIVE_WRONG_MAGIC, false},
        {"entry count 0", MagicThen(52, 16), ARCHIVE_NO_ENTRIES, false},
        {"changed last byte", WorkedExampleWith(101, 0x00), ARCHIVE_SUCCESS, false},
        {"changed pass-phrase fingerprint", WorkedExampleWith(28, 0x00), ARCHIVE_SUCCESS, false},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(WriteFile(temp / "t.bin", c.bytes));
        CPayloadArchive reader;
        EXPECT_EQ(reader.ReadDirectory(temp / "t.bin"), c.result);
        EXPECT_EQ(reader.TrailerWasCorrupt(), c.trailerCorrupt);
        // Only a successful read fills the table, here with its single entry.
        EXPECT_EQ(reader.GetEntryCount(), c.result == ARCHIVE_SUCCESS ? 1 : 0);
    }
}

TEST_F(ArchiveFormat, ChangedLastByteIsStillReadWithTheStoredFingerprintAsFound) {
    ASSERT_TRUE(WriteFile(temp / "c.enc", WorkedExampleWith(101, 0x00)));
    ASSERT_EQ(archive.ReadDirectory(temp / "c.enc"), ARCHIVE_SUCCESS);
    // The stored fingerprint is returned as found: byte 15 is now 0x00, byte 0 still
    // CraftArchive's 0xF0.
    EXPECT_EQ(archive.StoredFileFingerprint()[15], 0x00);
    EXPECT_EQ(archive.StoredFileFingerprint()[0], 0xF0);
    EXPECT_EQ(archive.GetEntry(0).name, "a.txt");
}

TEST_F(ArchiveFormat, FilesThatCannotBeOpenedGive1000) {
    // A missing file and a folder give the same result.
    EXPECT_EQ(archive.ReadDirectory(temp / "missing.enc"), ARCHIVE_CANNOT_OPEN);
    EXPECT_EQ(archive.ReadDirectory(temp.Path()), ARCHIVE_CANNOT_OPEN);
}

TEST_F(ArchiveFormat, EveryReadStartsFromAnEmptyTable) {
    ASSERT_TRUE(WriteFile(temp / "good.enc", CraftArchive({{"a.txt", "abc", 0}, {"b.txt", "b", 0}})));
    ASSERT_TRUE(WriteFile(temp / "bad.enc", MagicThen(0, 16)));
    ASSERT_EQ(archive.ReadDirectory(temp / "good.enc"), ARCHIVE_SUCCESS);
    ASSERT_EQ(archive.GetEntryCount(), 2);
    // A failed read clears what the good read left: count, entries, directory length and the key,
    // whose first byte had been 0xC0.
    EXPECT_EQ(archive.ReadDirectory(temp / "bad.enc"), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(archive.GetEntryCount(), 0);
    EXPECT_EQ(archive.GetEntry(1).name, "");
    EXPECT_EQ(archive.DirectoryLength(), 0u);
    EXPECT_EQ(archive.WrappedSessionKey()[0], 0);
}

TEST(AppendBackslash, EndsAFolderPathInTheSeparator) {
    // A '/' is added only to a non-empty path that does not already end in one.
    EXPECT_EQ(CPayloadArchive::AppendBackslash("/tmp/x"), "/tmp/x/");
    EXPECT_EQ(CPayloadArchive::AppendBackslash("/tmp/x/"), "/tmp/x/");
    EXPECT_EQ(CPayloadArchive::AppendBackslash("/"), "/");
    EXPECT_EQ(CPayloadArchive::AppendBackslash(""), "");
}

}  // namespace
