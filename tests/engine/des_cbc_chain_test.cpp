// The engine's CBC chains against the chain written out by hand over single-block DES
// (DES_ecb_encrypt), including a chain split over several calls.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/des.h>

#include <cstring>

#include "des_cbc_chain.h"
#include "engine_test_support.h"

namespace enginetest {
namespace {

using vaskorn::CipherDirection;
using vaskorn::DesAlgorithm;
using vaskorn::DesCbcChain;

// Eight DES bytes held by value, so the helpers below can take a block, change their own copy and
// return it.
struct Block {
    uint8_t b[8];
};

// Works on a copy of a and xors in the first 8 bytes of other, so the caller's block stays as it
// was; other must point at 8 readable bytes.
Block Xor(Block a, const uint8_t* other) {
    for (int i = 0; i < 8; ++i) a.b[i] ^= other[i];
    return a;
}

// Builds a fresh key schedule from the first 8 bytes of key on every call, with no parity or
// weak-key check, and passes one block through DES_ecb_encrypt; direction is DES_ENCRYPT or
// DES_DECRYPT.
Block Des(const uint8_t* key, Block in, int direction) {
    DES_cblock k;
    std::memcpy(k, key, 8);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&k, &schedule);
    Block out;
    DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(in.b), reinterpret_cast<DES_cblock*>(out.b),
                    &schedule, direction);
    return out;
}

// C(i) = Z ^ E_X(P(i) ^ Y ^ C(i-1));  P(i) = D_X(C(i) ^ Z) ^ Y ^ C(i-1).
Bytes HandDesX(const Bytes& key, const Bytes& iv, const Bytes& in, bool encrypt) {
    // The 24-byte key is read as three 8-byte blocks: X is the DES key, Y is xored in before DES
    // and Z after it.
    const uint8_t* x = key.data();
    const uint8_t* y = key.data() + 8;
    const uint8_t* z = key.data() + 16;
    Bytes out(in.size());
    Block previous;
    // The chain value starts as the 8-byte IV and then carries each ciphertext block into the next
    // step.
    std::memcpy(previous.b, iv.data(), 8);
    // Input is read in whole 8-byte blocks, and every caller here passes a multiple of 8 (96 or 64
    // bytes).
    for (size_t at = 0; at < in.size(); at += 8) {
        Block block;
        std::memcpy(block.b, in.data() + at, 8);
        Block result;
        if (encrypt) {
            // Encryption xors in Y and the previous ciphertext, runs DES under X and then xors in
            // Z, and the result becomes the next chain value.
            result = Xor(Des(x, Xor(Xor(block, y), previous.b), DES_ENCRYPT), z);
            previous = result;
        } else {
            // Decryption undoes the steps in reverse order: it strips Z, runs DES backwards,
            // strips Y and then the chain value. The chain value is the incoming ciphertext block,
            // not the recovered plaintext.
            result = Xor(Xor(Des(x, Xor(block, z), DES_DECRYPT), y), previous.b);
            previous = block;
        }
        std::memcpy(out.data() + at, result.b, 8);
    }
    return out;
}

// C(i) = E_K3(D_K2(E_K1(P(i) ^ C(i-1)))).
Bytes HandTripleDesEncrypt(const Bytes& key, const Bytes& iv, const Bytes& in) {
    Bytes out(in.size());
    Block previous;
    std::memcpy(previous.b, iv.data(), 8);
    for (size_t at = 0; at < in.size(); at += 8) {
        Block block;
        std::memcpy(block.b, in.data() + at, 8);
        // EDE order, with K1 at offset 0, K2 at 8 and K3 at 16. The result is both the output
        // block and the next chain value.
        Block c = Des(key.data(), Xor(block, previous.b), DES_ENCRYPT);
        c = Des(key.data() + 8, c, DES_DECRYPT);
        c = Des(key.data() + 16, c, DES_ENCRYPT);
        std::memcpy(out.data() + at, c.b, 8);
        previous = c;
    }
    return out;
}

// Runs the chain over the input in pieces of the given sizes (the rest in one piece).
Bytes ThroughChain(DesAlgorithm algorithm, bool encrypt, const Bytes& key, const Bytes& iv,
                   const Bytes& in, std::initializer_list<size_t> pieces) {
    // One chain object serves every call, so its CBC state must carry over between Transform calls
    // for split input to match the single-call result.
    DesCbcChain chain(algorithm, encrypt ? CipherDirection::Encrypt : CipherDirection::Decrypt,
                      iv.data(), key.data());
    Bytes out(in.size());
    size_t at = 0;
    // The pieces must sum to no more than the input. For example, {8, 24, 40} over 96 bytes makes
    // calls of 8, 24 and 40 bytes and leaves 24 for the last call.
    for (size_t piece : pieces) {
        chain.Transform(in.data() + at, out.data() + at, piece);
        at += piece;
    }
    // With {} the whole input goes through this one call.
    chain.Transform(in.data() + at, out.data() + at, in.size() - at);
    return out;
}

// FromHex drops the spaces, giving 24 bytes that hold the X, Y and Z blocks in turn.
const Bytes kKey = FromHex("133457799bbcdff1 0e329232ea6d0d73 fedcba9876543210");
const Bytes kIv = FromHex("a0b1c2d3e4f50617");

TEST(DesCbcChain, DesXFollowsTheWhitenedChainInBothDirections) {
    const Bytes plain = PatternBytes(96, 21);
    const Bytes expected = HandDesX(kKey, kIv, plain, true);
    EXPECT_EQ(ToHex(ThroughChain(DesAlgorithm::DesX, true, kKey, kIv, plain, {})), ToHex(expected));
    EXPECT_EQ(ToHex(ThroughChain(DesAlgorithm::DesX, true, kKey, kIv, plain, {8, 24, 40})),
              ToHex(expected));
    EXPECT_EQ(ToHex(HandDesX(kKey, kIv, expected, false)), ToHex(plain));
    EXPECT_EQ(ToHex(ThroughChain(DesAlgorithm::DesX, false, kKey, kIv, expected, {16, 8})),
              ToHex(plain));
}

TEST(DesCbcChain, DesXWhiteningIsNotTheSameAsPlainDes) {
    const Bytes plain = PatternBytes(32, 22);
    Bytes noWhitening = kKey;
    // Zeroes bytes 8 to 23, the Y and Z whitening blocks, so DES-X reduces to single DES under X
    // because xor with zero changes nothing.
    std::fill(noWhitening.begin() + 8, noWhitening.end(), 0);
    EXPECT_EQ(ToHex(ThroughChain(DesAlgorithm::DesX, true, noWhitening, kIv, plain, {})),
              ToHex(ThroughChain(DesAlgorithm::Des, true, noWhitening, kIv, plain, {})));
    EXPECT_NE(ToHex(ThroughChain(DesAlgorithm::DesX, true, kKey, kIv, plain, {})),
              ToHex(ThroughChain(DesAlgorithm::Des, true, kKey, kIv, plain, {})));
}

TEST(DesCbcChain, TripleDesIsEncryptDecryptEncryptInOneChain) {
    const Bytes plain = PatternBytes(64, 23);
    const Bytes expected = HandTripleDesEncrypt(kKey, kIv, plain);
    // Encrypting with pieces {8, 8} sends the remaining 48 bytes in the last call; decrypting with
    // {24} sends the remaining 40.
    EXPECT_EQ(ToHex(ThroughChain(DesAlgorithm::TripleDes, true, kKey, kIv, plain, {8, 8})),
              ToHex(expected));
    EXPECT_EQ(ToHex(ThroughChain(DesAlgorithm::TripleDes, false, kKey, kIv, expected, {24})),
              ToHex(plain));
}

TEST(DesCbcChain, TransformsInPlace) {
    const Bytes plain = PatternBytes(40, 24);
    for (DesAlgorithm algorithm : {DesAlgorithm::Des, DesAlgorithm::DesX, DesAlgorithm::TripleDes}) {
        Bytes buffer = plain;
        DesCbcChain chain(algorithm, CipherDirection::Encrypt, kIv.data(), kKey.data());
        // The source and destination are the same buffer, and the result must equal the output
        // written to a separate buffer.
        chain.Transform(buffer.data(), buffer.data(), buffer.size());
        EXPECT_EQ(ToHex(buffer), ToHex(ThroughChain(algorithm, true, kKey, kIv, plain, {})));
    }
}

}  // namespace
}  // namespace enginetest
