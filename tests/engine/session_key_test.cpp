// EncryptKey: wrapping a session key under pass-phrase key material.
#include "engine_test_support.h"

namespace enginetest {
namespace {

class EncryptKeyTest : public EngineTest {
protected:
    // out holds exactly 32 bytes, so each call handles one 32-byte key. The status is checked
    // inside, so the tests compare only the bytes.
    Bytes Wrap(const Bytes& keyMaterial, const Bytes& in, int direction) {
        Bytes out(32);
        EXPECT_EQ(engine_->EncryptKey(keyMaterial.data(), in.data(), out.data(), direction), 0);
        return out;
    }
};

// Different pattern seeds keep the session key and the key material unequal.
const Bytes kSessionKey = PatternBytes(32, 51);
const Bytes kKeyMaterial = PatternBytes(32, 52);

TEST_F(EncryptKeyTest, IsTripleDesCbcUnderTheKeyMaterial) {
    // IV = bytes 0-7, K1 K2 K3 = bytes 8-31, no padding: the openssl command, and DesCrypto
    // code 5 with the key material as its record, give the same 32 bytes.
    const Bytes wrapped = Wrap(kKeyMaterial, kSessionKey, 1);
    EXPECT_EQ(ToHex(wrapped), ToHex(OpensslEnc("des-ede3-cbc", true, Slice(kKeyMaterial, 8, 24),
                                                Slice(kKeyMaterial, 0, 8), kSessionKey)));

    const std::string in = MakeFile("session-key", kSessionKey);
    const std::string out = PathOf("wrapped");
    // Equality with wrapped ties EncryptKey to DesCrypto code 5 when the key material is used as
    // its key record.
    ASSERT_EQ(engine_->DesCrypto(in.c_str(), out.c_str(), kKeyMaterial.data(), 5), 0);
    EXPECT_EQ(ToHex(ReadFileBytes(out)), ToHex(wrapped));
}

TEST_F(EncryptKeyTest, UnwrappingGivesTheSessionKeyBack) {
    for (uint32_t seed = 0; seed < 8; ++seed) {
        const Bytes key = PatternBytes(32, 100 + seed);
        const Bytes material = PatternBytes(32, 200 + seed);
        const Bytes wrapped = Wrap(material, key, 1);
        // Wrapping must change the bytes, and unwrapping with the same material must restore them,
        // for each of eight seed pairs.
        EXPECT_NE(wrapped, key);
        EXPECT_EQ(ToHex(Wrap(material, wrapped, 0)), ToHex(key));
    }
}

TEST_F(EncryptKeyTest, OddDirectionsWrapAndEvenDirectionsUnwrap) {
    const Bytes wrapped = Wrap(kKeyMaterial, kSessionKey, 1);
    // Only the parity of direction matters: 3, -1 and 7 are odd like 1 and wrap; 0, 2 and -2 are
    // even and unwrap.
    for (int direction : {3, -1, 7}) EXPECT_EQ(Wrap(kKeyMaterial, kSessionKey, direction), wrapped);
    for (int direction : {0, 2, -2}) EXPECT_EQ(Wrap(kKeyMaterial, wrapped, direction), kSessionKey);
}

TEST_F(EncryptKeyTest, IsDeterministicAndMayWorkInPlace) {
    const Bytes wrapped = Wrap(kKeyMaterial, kSessionKey, 1);
    EXPECT_EQ(Wrap(kKeyMaterial, kSessionKey, 1), wrapped);
    Bytes buffer = kSessionKey;
    // The same pointer is used for input and output, and the result must match the wrap made with
    // separate buffers.
    ASSERT_EQ(engine_->EncryptKey(kKeyMaterial.data(), buffer.data(), buffer.data(), 1), 0);
    EXPECT_EQ(buffer, wrapped);
}

TEST_F(EncryptKeyTest, EveryKeyMaterialByteMatters) {
    const Bytes wrapped = Wrap(kKeyMaterial, kSessionKey, 1);
    for (size_t i = 0; i < 32; ++i) {
        SCOPED_TRACE("key material byte " + std::to_string(i));
        Bytes changed = kKeyMaterial;
        changed[i] ^= 0x80;
        const Bytes other = Wrap(changed, kSessionKey, 1);
        if (i < 8) {
            // The IV enters the first block, and the chain carries it into every block.
            for (size_t block = 0; block < 4; ++block)
                EXPECT_NE(ToHex(Slice(other, block * 8, 8)), ToHex(Slice(wrapped, block * 8, 8)));
        } else {
            // For key bytes only the whole result is required to differ; which blocks change is
            // not asserted. Flipping 0x80 alters a real key bit, not bit 0, which the next test
            // shows is ignored.
            EXPECT_NE(ToHex(other), ToHex(wrapped));
        }
    }
}

TEST_F(EncryptKeyTest, DesParityBitsOfTheKeysAreIgnored) {
    Bytes flipped = kKeyMaterial;
    // Only bit 0 of each of the 24 key bytes (8 to 31) is flipped. The IV bytes 0 to 7 are left
    // alone because, as the previous test shows, every IV bit reaches the result.
    for (size_t i = 8; i < 32; ++i) flipped[i] ^= 0x01;
    EXPECT_EQ(ToHex(Wrap(flipped, kSessionKey, 1)), ToHex(Wrap(kKeyMaterial, kSessionKey, 1)));
}

TEST_F(EncryptKeyTest, AWrongPassPhraseUnwrapsToOtherBytes) {
    Bytes goodMaterial(32), badMaterial(32), fingerprint(16);
    // digestPWD turns each pass phrase into 32 bytes of key material. The two phrases differ only
    // in the case of one letter, and the fingerprint buffer is reused because only the material is
    // compared.
    ASSERT_EQ(engine_->digestPWD("correct horse", goodMaterial.data(), fingerprint.data()), 0);
    ASSERT_EQ(engine_->digestPWD("correct Horse", badMaterial.data(), fingerprint.data()), 0);
    const Bytes wrapped = Wrap(goodMaterial, kSessionKey, 1);
    EXPECT_EQ(Wrap(goodMaterial, wrapped, 0), kSessionKey);
    EXPECT_NE(Wrap(badMaterial, wrapped, 0), kSessionKey);
}

}  // namespace
}  // namespace enginetest
