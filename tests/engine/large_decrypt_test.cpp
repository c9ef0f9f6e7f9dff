// DesCrypto decrypting files larger than one batch (where the engine uses several threads)
// against `openssl enc -d`, for every decrypting code, at sizes around batch boundaries.
#include <ostream>

#include "engine_test_support.h"
#include "parallel_cbc.h"

namespace enginetest {
namespace {

// Checks DesCrypto decryption against `openssl enc -d` for four decrypting codes, at sizes 0 and 8
// and just around one and two decrypt batches. Bytes 0–7 of the 32-byte record are the IV, and
// each case's key function picks the openssl key from bytes 8–31. Pattern bytes serve as
// ciphertext, and the expected plaintext is openssl decrypting them after zero-padding to whole
// 8-byte blocks.
const Bytes kRecord = FromHex("0f1e2d3c4b5a6978133457799bbcdff1a1b2c3d4e5f607185d4c3b2a19087f6e");

Bytes KeyX(const Bytes& r) { return Slice(r, 8, 8); }
Bytes KeyXYZ(const Bytes& r) { return Slice(r, 8, 24); }
// Bytes 24–31, then 16–23, then 24–31 again, so the first and third des-ede3 keys are the same.
Bytes KeyZYZ(const Bytes& r) { return Concat(Concat(Slice(r, 24, 8), Slice(r, 16, 8)), Slice(r, 24, 8)); }

struct DecryptCase {
    int code;
    const char* cipher;
    Bytes (*opensslKey)(const Bytes& record);
};

void PrintTo(const DecryptCase& c, std::ostream* os) { *os << "code " << c.code << " " << c.cipher; }

class LargeDecryptTest : public EngineTest, public ::testing::WithParamInterface<DecryptCase> {};

TEST_P(LargeDecryptTest, MatchesOpensslAroundBatchBoundaries) {
    const DecryptCase& c = GetParam();
    const size_t batch = vaskorn::kDecryptBatchSize;
    // Any bytes are a ciphertext; an odd tail ends in a zero-filled partial block.
    for (size_t size : {size_t{0}, size_t{8}, batch - 8, batch + 8, 2 * batch + 13}) {
        SCOPED_TRACE("size " + std::to_string(size));
        // Mixing the size into the seed gives each size different bytes.
        const Bytes cipher = PatternBytes(size, static_cast<uint32_t>(size) ^ 0x5a5a);
        const std::string in = MakeFile("cipher-" + std::to_string(size), cipher);
        const std::string out = PathOf("plain-" + std::to_string(size));
        ASSERT_EQ(engine_->DesCrypto(in.c_str(), out.c_str(), kRecord.data(), c.code), 0);
        // Size 0 expects empty output. Size 2*batch+13 is padded to 2*batch+16 before openssl sees
        // it.
        const Bytes expected =
            size ? OpensslEnc(c.cipher, false, c.opensslKey(kRecord), Slice(kRecord, 0, 8),
                              ZeroPadded(cipher))
                 : Bytes{};
        const Bytes actual = ReadFileBytes(out);
        ASSERT_EQ(actual.size(), expected.size());
        // A plain boolean check keeps a multi-megabyte mismatch from printing whole vectors,
        // showing only the first 16 bytes.
        EXPECT_TRUE(actual == expected) << "first bytes " << ToHex(Slice(actual, 0, 16));
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, LargeDecryptTest,
                         ::testing::Values(DecryptCase{2, "des-cbc", KeyX},
                                           DecryptCase{4, "desx-cbc", KeyXYZ},
                                           DecryptCase{6, "des-ede3-cbc", KeyXYZ},
                                           DecryptCase{8, "des-ede3-cbc", KeyZYZ}),
                         [](const ::testing::TestParamInfo<DecryptCase>& info) {
                             // Names such as "code6", which stay unique because each code appears
                             // once.
                             return "code" + std::to_string(info.param.code);
                         });

}  // namespace
}  // namespace enginetest
