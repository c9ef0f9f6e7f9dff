// The read-back check before originals are destroyed, and decryption of exactly the
// ciphertext before the stored length.
#include <ostream>

#include "archive/sefileinfo.h"
#include "archive/selfextractor.h"
#include "bindings_fixture.h"
#include "platform/fileidentity.h"

namespace bindings_test {
namespace {

struct Row {
    const char* name;
    uint32_t flags;
};

// The rows are added to one archive in table order, so a row's index here is also its entry index,
// which the tests pass to EntryDecodesTo.
const Row kRows[] = {{"plain.txt", 0},
                     {"packed.txt", FLAG_COMPRESSED},
                     {"des.txt", FLAG_DES},
                     {"desx.txt", FLAG_DESX},
                     {"both3.txt", FLAG_3DES | FLAG_COMPRESSED},
                     {"two.txt", FLAG_2DES}};

class ReadBack : public BindingsTest {
protected:
    // Originals of the rows, prepared as the creation pipeline does and written into one
    // archive with the real writer. Returns the originals' paths.
    std::vector<std::string> MakeArchive(const std::string& archivePath) {
        std::vector<std::string> originals;
        CPayloadArchive archive;
        CEngineBindings creator = Bindings();
        creator.SetWorkFolder(creationWork);
        for (size_t i = 0; i < std::size(kRows); ++i) {
            const std::string original = root + "originals/" + kRows[i].name;
            // Each original has its own size and pattern seed (row 2, "des.txt", gets 5000 bytes
            // from seed 2), so no two originals share a digest.
            WriteFile(original, PatternBytes(3000 + 1000 * i, static_cast<unsigned>(i)));
            originals.push_back(original);
            std::vector<std::string> paths = {original};
            // Each step gets paths[0] with paths as its output, and AddEntry stores whatever
            // paths[0] holds last. Compression runs before encryption, so "both3.txt" is
            // compressed and then encrypted.
            if (kRows[i].flags & FLAG_COMPRESSED) {
                EXPECT_EQ(creator.CompressEntryFile(paths[0], paths, 0), 0);
            }
            if (kRows[i].flags & FLAG_ALGORITHMS) {
                EXPECT_EQ(creator.EncryptEntryFile(paths[0], kRows[i].flags, paths, 0), 0);
            }
            EXPECT_TRUE(archive.AddEntry(paths[0], kRows[i].flags));
        }
        // Only the first byte of each array is set, and the rest are zero.
        const uint8_t fingerprint[16] = {1}, wrapped[32] = {2};
        EXPECT_EQ(archive.CreateArchiveFile(archivePath, fingerprint, wrapped), ARCHIVE_SUCCESS);
        // The bytes are appended after the written archive, so every entry's offset stays as
        // CreateArchiveFile wrote it.
        WriteFile(archivePath, ReadBytes(archivePath) + std::string(16, 'f'));  // the file fingerprint's place
        return originals;
    }
};

TEST_F(ReadBack, EveryKindOfEntryDecodesToItsOriginal) {
    const std::string archivePath = root + "a.enc";
    const std::vector<std::string> originals = MakeArchive(archivePath);
    CEngineBindings checker = Bindings();
    for (size_t i = 0; i < originals.size(); ++i) {
        SCOPED_TRACE(kRows[i].name);
        uint8_t digest[16];
        plat::FileIdentity identity;
        ASSERT_EQ(checker.DigestOriginal(originals[i], digest, &identity), 0);
        EXPECT_EQ(identity, plat::IdentityOfPath(originals[i]));
        // 0 means the entry decodes to bytes with this digest, and 1 means it decodes but differs.
        // -1 is returned for a missing archive or an index out of range.
        EXPECT_EQ(checker.EntryDecodesTo(archivePath, static_cast<int>(i), digest), 0);
        // Another file's digest does not match.
        uint8_t other[16];
        // (i + 1) % size wraps around, so with six rows the last entry is checked against the
        // digest of original 0.
        ASSERT_EQ(checker.DigestOriginal(originals[(i + 1) % originals.size()], other, nullptr), 0);
        EXPECT_EQ(checker.EntryDecodesTo(archivePath, static_cast<int>(i), other), 1);
    }
    // The check must leave no decoded files behind and show no message.
    EXPECT_TRUE(FilesBelow(work).empty()) << "the check left files in the work folder";
    EXPECT_EQ(ui.MessageCount(), 0u);
}

TEST_F(ReadBack, ADamagedEntryNeverMatches) {
    const std::string archivePath = root + "a.enc";
    const std::vector<std::string> originals = MakeArchive(archivePath);
    CPayloadArchive reader;
    ASSERT_EQ(reader.ReadDirectory(archivePath), ARCHIVE_SUCCESS);
    CEngineBindings checker = Bindings();
    for (size_t i = 0; i < originals.size(); ++i) {
        SCOPED_TRACE(kRows[i].name);
        uint8_t digest[16];
        ASSERT_EQ(checker.DigestOriginal(originals[i], digest, nullptr), 0);
        // One byte in the middle of the entry's stored data, as a failed write leaves it.
        std::string bytes = ReadBytes(archivePath);
        const PayloadEntry entry = reader.GetEntry(static_cast<int>(i));
        // For an entry stored in 6000 bytes at dataOffset d, the byte at d + 3000 is flipped. XOR
        // with 0x40 always changes the byte.
        const size_t at = entry.dataOffset + entry.storedSize / 2;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        const std::string damaged = root + "damaged.enc";
        WriteFile(damaged, bytes);
        // Only a match is wrong here: a reported mismatch and a failure to decode both pass.
        EXPECT_NE(checker.EntryDecodesTo(damaged, static_cast<int>(i), digest), 0);
    }
    uint8_t digest[16];
    ASSERT_EQ(checker.DigestOriginal(originals[0], digest, nullptr), 0);
    EXPECT_EQ(checker.EntryDecodesTo(root + "missing.enc", 0, digest), -1);
    EXPECT_EQ(checker.EntryDecodesTo(archivePath, 99, digest), -1);
    EXPECT_EQ(checker.DigestOriginal(root + "missing.txt", digest, nullptr), -1);
}

// A ciphertext whose length is not a multiple of 8 (13 bytes, written by hand) decrypts as
// its last partial block zero-filled: checked against openssl on the 16 zero-filled bytes.
TEST_F(BindingsTest, ThirteenByteCiphertextDecryptsZeroFilled) {
    std::string ciphertext;
    for (int i = 0; i < 13; ++i) ciphertext += static_cast<char>(0x5A ^ (i * 29));
    const uint32_t plainLength = 13;
    std::string entryFile = ciphertext;
    // The entry file is the ciphertext followed by the plain length as four little-endian bytes.
    for (int shift = 0; shift < 32; shift += 8) entryFile += static_cast<char>(plainLength >> shift);
    WriteFile(work + "odd.bin.~en", entryFile);

    CEngineBindings bindings = Bindings();
    ASSERT_EQ(bindings.DecryptEntryFile("odd.bin.~en", 6, false, false), 0);  // three-key triple DES

    // The 13 bytes padded with three zeros make two whole 8-byte blocks, which openssl can decrypt
    // with -nopad.
    WriteFile(root + "zero-filled", ciphertext + std::string(3, '\0'));
    // SessionKey bytes 0 to 7 serve as the IV, and bytes 8 to 31 serve as the 24-byte key.
    const std::vector<uint8_t> key(bindings.SessionKey() + 8, bindings.SessionKey() + 32);
    const std::vector<uint8_t> iv(bindings.SessionKey(), bindings.SessionKey() + 8);
    ASSERT_EQ(RunCommand({"openssl", "enc", "-d", "-des-ede3-cbc", "-nopad", "-K", ToHex(key), "-iv", ToHex(iv),
                          "-in", root + "zero-filled", "-out", root + "expected"}),
              0);
    const std::string expected = ReadBytes(root + "expected");
    ASSERT_EQ(expected.size(), 16u);
    // Only the first plainLength (13) of the 16 decrypted bytes are written, under the name
    // without ".~en".
    EXPECT_EQ(ReadBytes(destination + "odd.bin"), expected.substr(0, plainLength));
}

}  // namespace
}  // namespace bindings_test
