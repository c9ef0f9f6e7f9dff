// digestFile, digestFileWithLen and digestPWD through the built library. MD5 itself is
// checked against RFC 1321's test suite; compositions against `md5sum`.
#include <climits>
#include <cstring>

#include "engine_test_support.h"
#include "fingerprint_prefix.h"

namespace enginetest {
namespace {

// Copies exactly kFingerprintPrefixLength bytes from the prefix, with no terminator.
const Bytes kPrefix(vaskorn::kFingerprintPrefix,
                    vaskorn::kFingerprintPrefix + vaskorn::kFingerprintPrefixLength);

// Copies the string's characters only, with no terminating NUL.
Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes its argument by value and returns the characters in reverse order.
std::string Reversed(std::string s) { return std::string(s.rbegin(), s.rend()); }

class DigestTest : public EngineTest {
protected:
    // The three wrappers expect the export to return 0 and give back the output buffers they
    // allocated.
    Bytes DigestFile(const std::string& path) {
        // 16 bytes, the size of one MD5 digest.
        Bytes out(16);
        EXPECT_EQ(engine_->digestFile(path.c_str(), out.data()), 0);
        return out;
    }
    Bytes DigestFileWithLen(const std::string& path, unsigned length) {
        Bytes out(16);
        EXPECT_EQ(engine_->digestFileWithLen(path.c_str(), length, out.data()), 0);
        return out;
    }
    struct PassPhraseDigests {
        Bytes keyMaterial;
        Bytes fingerprint;
    };
    PassPhraseDigests DigestPWD(const std::string& passPhrase) {
        // digestPWD writes 32 bytes of key material (two MD5 digests) and a 16-byte fingerprint.
        // The pass phrase goes in through c_str, so it ends at its first NUL.
        PassPhraseDigests d{Bytes(32), Bytes(16)};
        EXPECT_EQ(engine_->digestPWD(passPhrase.c_str(), d.keyMaterial.data(), d.fingerprint.data()), 0);
        return d;
    }
};

TEST(FingerprintPrefix, IsThirtyOnePrintableCharacters) {
    ASSERT_EQ(kPrefix.size(), 31u);
    // Each prefix byte must lie in printable ASCII, 0x20 to 0x7e.
    for (uint8_t c : kPrefix) EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << int(c);
}

// ---- RFC 1321, Appendix A.5 ----

struct Rfc1321Case {
    const char* message;
    const char* md5;
};

const Rfc1321Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST_F(DigestTest, KeyMaterialHalvesFollowTheRfc1321Suite) {
    for (const Rfc1321Case& c : kRfc1321Suite) {
        SCOPED_TRACE(std::string("\"") + c.message + "\"");
        // First half: MD5 of the pass phrase.
        EXPECT_EQ(ToHex(Slice(DigestPWD(c.message).keyMaterial, 0, 16)), c.md5);
        // Second half: MD5 of the pass phrase reversed, so reversing the input first
        // gives the suite's digest there.
        EXPECT_EQ(ToHex(Slice(DigestPWD(Reversed(c.message)).keyMaterial, 16, 16)), c.md5);
    }
}

// md5sum computes the MD5 of the 16-byte first half, and that digest must equal the fingerprint.
TEST_F(DigestTest, PassPhraseFingerprintIsMd5OfTheFirstHalf) {
    for (const char* passPhrase : {"", "abc", "message digest", "Tr0ub4dor&3 with spaces "}) {
        SCOPED_TRACE(passPhrase);
        const PassPhraseDigests d = DigestPWD(passPhrase);
        EXPECT_EQ(ToHex(d.fingerprint), ToHex(Md5sum(Slice(d.keyMaterial, 0, 16))));
    }
}

TEST_F(DigestTest, LongPassPhrasesAreReversedWhole) {
    // Lengths around the sizes a reversal might work in.
    for (size_t length : {2u, 63u, 64u, 65u, 128u, 129u, 300u}) {
        SCOPED_TRACE("length " + std::to_string(length));
        std::string passPhrase;
        // '!' + (i * 7) % 90 stays within '!'..'z', so the string holds no NUL and c_str carries
        // its full length.
        for (size_t i = 0; i < length; ++i) passPhrase += static_cast<char>('!' + (i * 7) % 90);
        const std::string copy = passPhrase;
        const PassPhraseDigests d = DigestPWD(passPhrase);
        EXPECT_EQ(passPhrase, copy);  // the caller's string is left as it was
        EXPECT_EQ(ToHex(Slice(d.keyMaterial, 0, 16)), ToHex(Md5sum(AsBytes(passPhrase))));
        EXPECT_EQ(ToHex(Slice(d.keyMaterial, 16, 16)), ToHex(Md5sum(AsBytes(Reversed(passPhrase)))));
    }
}

TEST_F(DigestTest, PalindromesAndSingleCharactersGiveEqualHalves) {
    // Each of these reads the same forwards and backwards byte by byte, including the three-byte
    // escaped string, so MD5 of the string and MD5 of its reverse coincide.
    for (const char* passPhrase : {"", "x", "abba", "racecar", "\xe9t\xe9"}) {
        SCOPED_TRACE(passPhrase);
        const Bytes km = DigestPWD(passPhrase).keyMaterial;
        EXPECT_EQ(ToHex(Slice(km, 0, 16)), ToHex(Slice(km, 16, 16)));
    }
    const Bytes km = DigestPWD("abc").keyMaterial;
    EXPECT_NE(ToHex(Slice(km, 0, 16)), ToHex(Slice(km, 16, 16)));
}

TEST_F(DigestTest, PassPhrasesAreTakenAsTheyAre) {
    // No case folding, no trimming: each variant gives its own key material and fingerprint.
    const char* variants[] = {"Secret", "secret", "SECRET", " Secret", "Secret "};
    // Checks all 10 pairs of the five variants, and each part of the output must differ in every
    // pair.
    for (size_t i = 0; i < std::size(variants); ++i)
        for (size_t j = i + 1; j < std::size(variants); ++j) {
            SCOPED_TRACE(std::string(variants[i]) + " / " + variants[j]);
            const PassPhraseDigests a = DigestPWD(variants[i]);
            const PassPhraseDigests b = DigestPWD(variants[j]);
            EXPECT_NE(ToHex(Slice(a.keyMaterial, 0, 16)), ToHex(Slice(b.keyMaterial, 0, 16)));
            EXPECT_NE(ToHex(Slice(a.keyMaterial, 16, 16)), ToHex(Slice(b.keyMaterial, 16, 16)));
            EXPECT_NE(ToHex(a.fingerprint), ToHex(b.fingerprint));
        }
}

// ---- File fingerprints ----

TEST_F(DigestTest, FileFingerprintIsMd5OfThePrefixAndTheFile) {
    // The sizes cover empty and one-byte files, the prefix's own length, values on either side of
    // 1000 and 2000, and one past 65536.
    for (size_t size : {0u, 1u, 31u, 999u, 1000u, 1001u, 2000u, 65537u}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const Bytes content = PatternBytes(size, static_cast<uint32_t>(size) + 40);
        const std::string path = MakeFile("file", content);
        EXPECT_EQ(ToHex(DigestFile(path)), ToHex(Md5sum(Concat(kPrefix, content))));
    }
}

TEST_F(DigestTest, FingerprintWithLengthCoversExactlyThatManyBytes) {
    const Bytes content = PatternBytes(2500, 41);
    const std::string path = MakeFile("file", content);
    const Bytes whole = DigestFile(path);
    for (unsigned length : {0u, 1u, 999u, 1000u, 1001u, 2000u, 2001u, 2499u, 2500u, 2501u, 100000u,
                            UINT_MAX}) {
        SCOPED_TRACE("length " + std::to_string(length));
        // The digest covers min(length, file size) bytes. Lengths 2500, 2501, 100000 and UINT_MAX
        // all cover the whole 2500-byte file and so must equal the plain file digest; 2499 must
        // not.
        const size_t covered = std::min<size_t>(length, content.size());
        const Bytes got = DigestFileWithLen(path, length);
        EXPECT_EQ(ToHex(got), ToHex(Md5sum(Concat(kPrefix, Slice(content, 0, covered)))));
        EXPECT_EQ(got == whole, covered == content.size());
    }
}

TEST_F(DigestTest, LengthZeroOrAnEmptyFileGivesTheDigestOfThePrefixAlone) {
    const Bytes prefixOnly = Md5sum(kPrefix);
    // This writes the empty file that the third check reopens through PathOf("empty").
    EXPECT_EQ(ToHex(DigestFile(MakeFile("empty", {}))), ToHex(prefixOnly));
    EXPECT_EQ(ToHex(DigestFileWithLen(MakeFile("some", PatternBytes(500, 42)), 0)), ToHex(prefixOnly));
    // A length past the end of an empty file still covers zero bytes.
    EXPECT_EQ(ToHex(DigestFileWithLen(PathOf("empty"), 1000)), ToHex(prefixOnly));
}

TEST_F(DigestTest, AnAppendedFingerprintVerifiesAgainstTheBytesBeforeIt) {
    for (size_t size : {0u, 984u, 1000u, 3333u}) {
        SCOPED_TRACE("size " + std::to_string(size));
        // The 16-byte fingerprint is appended to the file, so a 984-byte file grows to 1000.
        // Digesting only the first size bytes must reproduce the fingerprint.
        const std::string path = MakeFile("archive", PatternBytes(size, 43));
        const Bytes fingerprint = DigestFile(path);
        WriteFile(path, Concat(ReadFileBytes(path), fingerprint));
        EXPECT_EQ(ToHex(DigestFileWithLen(path, static_cast<unsigned>(size))), ToHex(fingerprint));

        // A changed byte no longer verifies.
        if (size > 0) {
            Bytes tampered = ReadFileBytes(path);
            // Flips one bit of the middle byte, which lies inside the covered range.
            tampered[size / 2] ^= 0x20;
            WriteFile(path, tampered);
            EXPECT_NE(ToHex(DigestFileWithLen(path, static_cast<unsigned>(size))), ToHex(fingerprint));
        }
    }
}

TEST_F(DigestTest, AFileThatCannotBeOpenedGivesMinusOneAndLeavesTheOutputAlone) {
    const std::string missing = PathOf("no-such-file");
    // The 0xa5 fill shows whether a failing call writes anything into the output buffer.
    Bytes out(16, 0xa5);
    EXPECT_EQ(engine_->digestFile(missing.c_str(), out.data()), -1);
    EXPECT_EQ(out, Bytes(16, 0xa5));
    EXPECT_EQ(engine_->digestFileWithLen(missing.c_str(), 10, out.data()), -1);
    EXPECT_EQ(out, Bytes(16, 0xa5));
}

}  // namespace
}  // namespace enginetest
