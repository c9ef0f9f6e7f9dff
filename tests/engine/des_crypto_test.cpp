// DesCrypto through the built library: published vectors, the openssl command as oracle
// where no vector exists, sizes, codes, results and key layout.
#include <cctype>
#include <climits>
#include <ostream>

#include "engine_test_support.h"

namespace enginetest {
namespace {

// Key record: IV, then key blocks X, Y, Z.
Bytes Record(const std::string& iv, const std::string& x, const std::string& y, const std::string& z) {
    return FromHex(iv + x + y + z);
}

const Bytes kRecord = Record("0f1e2d3c4b5a6978", "133457799bbcdff1", "a1b2c3d4e5f60718",
                             "5d4c3b2a19087f6e");

class DesCryptoTest : public EngineTest {
protected:
    // Runs DesCrypto on the bytes; expects result 0 and returns the output file's bytes.
    Bytes Crypt(int code, const Bytes& record, const Bytes& input) {
        const std::string n = std::to_string(++calls_);
        const std::string in = MakeFile("in-" + n, input);
        const std::string out = PathOf("out-" + n);
        EXPECT_EQ(engine_->DesCrypto(in.c_str(), out.c_str(), record.data(), code), 0)
            << "code " << code;
        EXPECT_TRUE(PathExists(out));
        return ReadFileBytes(out);
    }

private:
    int calls_ = 0;
};

// ---- Published vectors ----

struct PublishedVector {
    const char* source;
    int encryptCode;
    Bytes record;
    Bytes plaintext;
    Bytes ciphertext;
};

void PrintTo(const PublishedVector& v, std::ostream* os) { *os << v.source; }

class PublishedVectorTest : public DesCryptoTest,
                            public ::testing::WithParamInterface<PublishedVector> {};

TEST_P(PublishedVectorTest, EncryptsAndDecryptsToTheVector) {
    const PublishedVector& v = GetParam();
    EXPECT_EQ(ToHex(Crypt(v.encryptCode, v.record, v.plaintext)), ToHex(v.ciphertext));
    EXPECT_EQ(ToHex(Crypt(v.encryptCode + 1, v.record, v.ciphertext)), ToHex(v.plaintext));
}

const Bytes kNowIsTheTime = Bytes{'N', 'o', 'w', ' ', 'i', 's', ' ', 't', 'h', 'e', ' ', 't',
                                  'i', 'm', 'e', ' ', 'f', 'o', 'r', ' ', 'a', 'l', 'l', ' '};
const Bytes kOnes = FromHex("0101010101010101");

INSTANTIATE_TEST_SUITE_P(
    Vectors, PublishedVectorTest,
    ::testing::Values(
        // FIPS 81, Appendix C: CBC mode; blocks Y and Z hold junk that DES must not read.
        PublishedVector{"FIPS 81 DES-CBC", 1,
                        Record("1234567890abcdef", "0123456789abcdef", "ffffffffffffffff",
                               "a5a5a5a5a5a5a5a5"),
                        kNowIsTheTime,
                        FromHex("e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6")},
        // SP 800-20, TCBC variable-plaintext known answer, first entry (K1 = K2 = K3).
        PublishedVector{"SP 800-20 TCBC 3DES", 5,
                        Record("0000000000000000", "0101010101010101", "0101010101010101",
                               "0101010101010101"),
                        FromHex("8000000000000000"), FromHex("95f8a5e5dd31d900")},
        // The same entry as two-key triple DES (K1 = K3 = Z, K2 = Y; X is not read).
        PublishedVector{"SP 800-20 TCBC 2DES", 7,
                        Record("0000000000000000", "fedcba9876543210", "0101010101010101",
                               "0101010101010101"),
                        FromHex("8000000000000000"), FromHex("95f8a5e5dd31d900")},
        // With one key the same entry is single DES.
        PublishedVector{"SP 800-20 TCBC as DES", 1,
                        Record("0000000000000000", "0101010101010101", "0000000000000000",
                               "0000000000000000"),
                        FromHex("8000000000000000"), FromHex("95f8a5e5dd31d900")}),
    [](const ::testing::TestParamInfo<PublishedVector>& info) {
        std::string name;
        for (const char* c = info.param.source; *c; ++c)
            name += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
        return name;
    });

// SP 800-67 Rev. 1, Appendix B: a three-key TDEA example given in ECB mode. Feeding CBC
// the plaintext blocks xored with the previous published ciphertext block (the IV for
// the first) makes the CBC output equal the published ECB ciphertext.
TEST_F(DesCryptoTest, TripleDesMatchesTheSp80067Example) {
    const Bytes iv = FromHex("f0e1d2c3b4a59687");
    const Bytes record = Concat(iv, FromHex("0123456789abcdef23456789abcdef01456789abcdef0123"));
    const Bytes ecbPlain = {'T', 'h', 'e', ' ', 'q', 'u', 'f', 'c', 'k', ' ', 'b', 'r',
                            'o', 'w', 'n', ' ', 'f', 'o', 'x', ' ', 'j', 'u', 'm', 'p'};
    const Bytes ecbCipher = FromHex("a826fd8ce53b855f cce21c8112256fe6 68d5c05dd9b6b900");

    Bytes cbcPlain = ecbPlain;
    for (size_t i = 0; i < cbcPlain.size(); ++i)
        cbcPlain[i] ^= i < 8 ? iv[i] : ecbCipher[i - 8];

    EXPECT_EQ(ToHex(Crypt(5, record, cbcPlain)), ToHex(ecbCipher));
    EXPECT_EQ(ToHex(Crypt(6, record, ecbCipher)), ToHex(cbcPlain));
}

// ---- The openssl command as oracle ----

struct OracleCase {
    int encryptCode;
    const char* cipher;  // openssl enc cipher name
    Bytes (*opensslKey)(const Bytes& record);
};

Bytes BlockX(const Bytes& r) { return Slice(r, 8, 8); }
Bytes BlockY(const Bytes& r) { return Slice(r, 16, 8); }
Bytes BlockZ(const Bytes& r) { return Slice(r, 24, 8); }
Bytes KeyX(const Bytes& r) { return BlockX(r); }
Bytes KeyXYZ(const Bytes& r) { return Slice(r, 8, 24); }
Bytes KeyZYZ(const Bytes& r) { return Concat(Concat(BlockZ(r), BlockY(r)), BlockZ(r)); }
Bytes KeyZY(const Bytes& r) { return Concat(BlockZ(r), BlockY(r)); }

void PrintTo(const OracleCase& c, std::ostream* os) {
    *os << "code " << c.encryptCode << " against openssl " << c.cipher;
}

class OpensslOracleTest : public DesCryptoTest, public ::testing::WithParamInterface<OracleCase> {};

TEST_P(OpensslOracleTest, MatchesOpensslBothWays) {
    const OracleCase& c = GetParam();
    const Bytes iv = Slice(kRecord, 0, 8);
    const Bytes key = c.opensslKey(kRecord);
    // 1000 bytes cross several 256-byte chunks; 257 ends in a padded partial block.
    for (size_t size : {8u, 257u, 1000u}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const Bytes plain = PatternBytes(size, static_cast<uint32_t>(size));
        const Bytes expected = OpensslEnc(c.cipher, true, key, iv, ZeroPadded(plain));
        ASSERT_EQ(expected.size(), ZeroPadded(plain).size());
        EXPECT_EQ(ToHex(Crypt(c.encryptCode, kRecord, plain)), ToHex(expected));

        const Bytes opensslPlain = OpensslEnc(c.cipher, false, key, iv, expected);
        EXPECT_EQ(ToHex(opensslPlain), ToHex(ZeroPadded(plain)));
        const int decryptCode = c.encryptCode == 9 ? 8 : c.encryptCode + 1;
        EXPECT_EQ(ToHex(Crypt(decryptCode, kRecord, expected)), ToHex(ZeroPadded(plain)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Algorithms, OpensslOracleTest,
    ::testing::Values(OracleCase{1, "des-cbc", KeyX},
                      // EVP's DES-X key: DES key, input whitening, output whitening.
                      OracleCase{3, "desx-cbc", KeyXYZ},
                      OracleCase{5, "des-ede3-cbc", KeyXYZ},
                      OracleCase{7, "des-ede3-cbc", KeyZYZ},
                      OracleCase{7, "des-ede-cbc", KeyZY},
                      OracleCase{9, "des-ede3-cbc", KeyZYZ}),
    [](const ::testing::TestParamInfo<OracleCase>& info) {
        std::string name = "code" + std::to_string(info.param.encryptCode) + "_";
        for (const char* c = info.param.cipher; *c; ++c) name += (*c == '-' ? '_' : *c);
        return name;
    });

// ---- Sizes and round trips ----

TEST_F(DesCryptoTest, OutputIsTheInputRoundedUpAndDecryptsBackWithZeroPadding) {
    for (int code : {1, 3, 5, 7}) {
        for (size_t size : {0u, 1u, 7u, 8u, 9u, 255u, 256u, 257u, 264u, 513u, 4099u}) {
            SCOPED_TRACE("code " + std::to_string(code) + " size " + std::to_string(size));
            const Bytes plain = PatternBytes(size, 7 * static_cast<uint32_t>(code) + 1);
            const Bytes cipher = Crypt(code, kRecord, plain);
            EXPECT_EQ(cipher.size(), (size + 7) / 8 * 8);
            if (size >= 8) {
                EXPECT_NE(Slice(cipher, 0, 8), Slice(plain, 0, 8));
            }
            EXPECT_EQ(ToHex(Crypt(code + 1, kRecord, cipher)), ToHex(ZeroPadded(plain)));
        }
    }
}

TEST_F(DesCryptoTest, ACiphertextWithAPartialBlockIsZeroFilledAndDecrypted) {
    const Bytes cipher = Crypt(5, kRecord, PatternBytes(16, 3));
    const Bytes truncated = Slice(cipher, 0, 13);
    Bytes filled = truncated;
    filled.resize(16, 0);
    const Bytes fromTruncated = Crypt(6, kRecord, truncated);
    EXPECT_EQ(fromTruncated.size(), 16u);
    EXPECT_EQ(ToHex(fromTruncated), ToHex(Crypt(6, kRecord, filled)));
}

TEST_F(DesCryptoTest, AnExistingOutputFileIsTruncated) {
    const std::string in = MakeFile("in", PatternBytes(8, 1));
    const std::string out = MakeFile("out", PatternBytes(1000, 2));
    ASSERT_EQ(engine_->DesCrypto(in.c_str(), out.c_str(), kRecord.data(), 5), 0);
    EXPECT_EQ(ReadFileBytes(out).size(), 8u);
}

// ---- Codes and results ----

TEST_F(DesCryptoTest, CodeNineActsAsCodeSeven) {
    const Bytes plain = PatternBytes(300, 9);
    EXPECT_EQ(ToHex(Crypt(9, kRecord, plain)), ToHex(Crypt(7, kRecord, plain)));
}

TEST_F(DesCryptoTest, CodesOutsideOneToNineReturnMinusFiveAndLeaveAnEmptyOutput) {
    const std::string in = MakeFile("in", PatternBytes(64, 4));
    for (int code : {0, 10, -1, 11, 100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE("code " + std::to_string(code));
        const std::string out = MakeFile("out", PatternBytes(50, 5));  // truncated by the call
        EXPECT_EQ(engine_->DesCrypto(in.c_str(), out.c_str(), kRecord.data(), code), -5);
        ASSERT_TRUE(PathExists(out));
        EXPECT_TRUE(ReadFileBytes(out).empty());
    }
}

TEST_F(DesCryptoTest, AMissingInputReturnsMinusThreeAndCreatesNoOutput) {
    const std::string in = PathOf("no-such-input");
    const std::string out = PathOf("out");
    EXPECT_EQ(engine_->DesCrypto(in.c_str(), out.c_str(), kRecord.data(), 1), -3);
    EXPECT_FALSE(PathExists(out));

    const Bytes kept = PatternBytes(20, 6);  // an existing output is not touched either
    MakeFile("existing", kept);
    EXPECT_EQ(engine_->DesCrypto(in.c_str(), PathOf("existing").c_str(), kRecord.data(), 1), -3);
    EXPECT_EQ(ReadFileBytes(PathOf("existing")), kept);
}

TEST_F(DesCryptoTest, AnOutputThatCannotBeOpenedReturnsMinusFour) {
    const Bytes plain = PatternBytes(40, 7);
    const std::string in = MakeFile("in", plain);
    for (const std::string& out : {PathOf("missing-folder/out"), scratch_.Path()}) {
        SCOPED_TRACE(out);
        EXPECT_EQ(engine_->DesCrypto(in.c_str(), out.c_str(), kRecord.data(), 5), -4);
    }
    EXPECT_FALSE(PathExists(PathOf("missing-folder")));
    EXPECT_EQ(ReadFileBytes(in), plain);
}

// ---- Key layout ----

// Which key blocks each algorithm reads: changing a non-parity bit of a block changes
// the output exactly when the algorithm uses that block. The IV is always used.
TEST_F(DesCryptoTest, EachAlgorithmReadsExactlyItsKeyBlocks) {
    struct Use {
        int code;
        bool x, y, z;
    };
    const Use uses[] = {{1, true, false, false},
                        {3, true, true, true},
                        {5, true, true, true},
                        {7, false, true, true},
                        {9, false, true, true}};
    const Bytes plain = PatternBytes(100, 8);
    for (const Use& u : uses) {
        const Bytes base = Crypt(u.code, kRecord, plain);
        const std::pair<size_t, bool> blocks[] = {{0, true}, {8, u.x}, {16, u.y}, {24, u.z}};
        for (const auto& [offset, used] : blocks) {
            SCOPED_TRACE("code " + std::to_string(u.code) + " record offset " + std::to_string(offset));
            Bytes changed = kRecord;
            changed[offset + 3] ^= 0x80;
            EXPECT_EQ(Crypt(u.code, changed, plain) != base, used);
        }
    }
}

TEST_F(DesCryptoTest, TwoKeyTripleDesDecryptsWhateverBlockXHolds) {
    const Bytes plain = PatternBytes(77, 10);
    const Bytes cipher = Crypt(7, kRecord, plain);
    Bytes otherX = kRecord;
    for (size_t i = 8; i < 16; ++i) otherX[i] = static_cast<uint8_t>(~otherX[i]);
    EXPECT_EQ(ToHex(Crypt(8, otherX, cipher)), ToHex(ZeroPadded(plain)));
    EXPECT_NE(ToHex(Crypt(6, otherX, Crypt(5, kRecord, plain))), ToHex(ZeroPadded(plain)));
}

TEST_F(DesCryptoTest, DesKeyParityBitsAreIgnored) {
    const Bytes plain = PatternBytes(48, 11);
    struct Parity {
        int code;
        size_t from, to;  // record bytes that hold DES keys (DES-X whitening is not one)
    };
    for (const Parity& p : {Parity{1, 8, 16}, Parity{3, 8, 16}, Parity{5, 8, 32}, Parity{7, 16, 32}}) {
        SCOPED_TRACE("code " + std::to_string(p.code));
        Bytes flipped = kRecord;
        for (size_t i = p.from; i < p.to; ++i) flipped[i] ^= 0x01;
        EXPECT_EQ(ToHex(Crypt(p.code, flipped, plain)), ToHex(Crypt(p.code, kRecord, plain)));
    }
}

// Every call starts from the record's IV, so files under one key share it.
TEST_F(DesCryptoTest, FilesUnderOneRecordShareTheIv) {
    Bytes first = PatternBytes(64, 12);
    Bytes second = PatternBytes(64, 13);
    std::copy(first.begin(), first.begin() + 8, second.begin());
    for (int code : {1, 3, 5, 7}) {
        SCOPED_TRACE("code " + std::to_string(code));
        const Bytes a = Crypt(code, kRecord, first);
        const Bytes b = Crypt(code, kRecord, second);
        EXPECT_EQ(ToHex(Slice(a, 0, 8)), ToHex(Slice(b, 0, 8)));
        EXPECT_NE(ToHex(Slice(a, 8, 8)), ToHex(Slice(b, 8, 8)));
    }
}

}  // namespace
}  // namespace enginetest
