// CBC decryption split over threads against the serial chain, at lengths around every piece
// boundary and with odd thread counts.
#include <gtest/gtest.h>

#include "des_cbc_chain.h"
#include "engine_test_support.h"
#include "parallel_cbc.h"

namespace enginetest {
namespace {

using vaskorn::CipherDirection;
using vaskorn::DesAlgorithm;
using vaskorn::kDesBlockSize;
using vaskorn::kMinParallelPiece;

const Bytes kKey = FromHex("133457799bbcdff1a1b2c3d4e5f607185d4c3b2a19087f6e");
const Bytes kIv = FromHex("0f1e2d3c4b5a6978");

// Reference result: one DesCbcChain pass over the whole buffer starting from kIv. A fresh chain on
// each call means every call starts from kIv, so each parallel result below must equal this single
// serial pass byte for byte.
Bytes SerialDecrypt(DesAlgorithm algorithm, const Bytes& cipher) {
    Bytes plain(cipher.size());
    vaskorn::DesCbcChain chain(algorithm, CipherDirection::Decrypt, kIv.data(), kKey.data());
    chain.Transform(cipher.data(), plain.data(), cipher.size());
    return plain;
}

struct AlgorithmCase {
    const char* name;
    DesAlgorithm algorithm;
};

class ParallelCbcTest : public ::testing::TestWithParam<AlgorithmCase> {};

TEST_P(ParallelCbcTest, EqualsTheSerialChainAroundPieceBoundaries) {
    const DesAlgorithm algorithm = GetParam().algorithm;
    const size_t piece = kMinParallelPiece;
    // Lengths sit one 8-byte block either side of one, two and larger multiples of the piece size,
    // so a split can fall on, just before or just after a piece edge. Length 0 checks the empty
    // buffer, whose chaining value must stay kIv.
    const size_t lengths[] = {0, 8, piece - 8, piece, piece + 8, 2 * piece - 8, 2 * piece,
                              2 * piece + 8, 3 * piece + 8, 5 * piece - 8, 7 * piece + 24,
                              9 * piece + 8};
    for (size_t length : lengths) {
        // Seeding the pattern with the length gives every length different ciphertext, so a result
        // left over from an earlier length cannot pass.
        const Bytes cipher = PatternBytes(length, static_cast<uint32_t>(length) + 5);
        const Bytes expected = SerialDecrypt(algorithm, cipher);
        // 64 is above length / kMinParallelPiece for every length listed, so the split must also
        // cope with more threads than pieces.
        for (unsigned threads : {1u, 2u, 3u, 5u, 8u, 64u}) {
            SCOPED_TRACE("length " + std::to_string(length) + " threads " + std::to_string(threads));
            Bytes data = cipher;
            // iv is a fresh copy for each run because DecryptCbcInPlace writes the final chaining
            // value back into it, and the check below reads it.
            Bytes iv = kIv;
            // A cancel flag that stays 0 changes nothing.
            const int lowered = 0;
            // Odd thread counts pass a pointer to a zero flag and even counts pass nullptr, so
            // both forms of "no cancel" are covered at every length.
            EXPECT_TRUE(vaskorn::DecryptCbcInPlace(algorithm, kKey.data(), iv.data(), data.data(), data.size(),
                                                   threads, threads % 2 ? &lowered : nullptr));
            ASSERT_EQ(ToHex(data), ToHex(expected));
            // The chaining value left behind is the last ciphertext block.
            EXPECT_EQ(ToHex(iv), ToHex(length ? Slice(cipher, length - 8, 8) : kIv));
        }
    }
}

TEST_P(ParallelCbcTest, ConsecutiveCallsContinueOneChain) {
    const DesAlgorithm algorithm = GetParam().algorithm;
    // first is not a multiple of the piece size, so the second call starts mid-stream and must
    // take up the chaining value the first call left in iv. A result equal to one serial pass
    // shows the two calls form one chain.
    const size_t first = 3 * kMinParallelPiece + 8;
    const Bytes cipher = PatternBytes(first + 2 * kMinParallelPiece + 40, 11);
    Bytes data = cipher;
    Bytes iv = kIv;
    // Return values are not checked here; only the final bytes are compared.
    vaskorn::DecryptCbcInPlace(algorithm, kKey.data(), iv.data(), data.data(), first, 3);
    vaskorn::DecryptCbcInPlace(algorithm, kKey.data(), iv.data(), data.data() + first,
                               data.size() - first, 2);
    EXPECT_EQ(ToHex(data), ToHex(SerialDecrypt(algorithm, cipher)));
}

// A raised flag: every thread gives up before its first stretch; the buffer is left as
// it was.
TEST_P(ParallelCbcTest, ARaisedCancelFlagStopsEveryPiece) {
    // Eight pieces' worth of data, so with 4 threads every thread has a piece to abandon.
    const Bytes cipher = PatternBytes(8 * kMinParallelPiece, 13);
    const int raised = 1;
    for (unsigned threads : {1u, 4u}) {
        Bytes data = cipher;
        Bytes iv = kIv;
        // False reports the cancel, and the unchanged buffer shows that no piece wrote a block
        // before it checked the flag.
        EXPECT_FALSE(vaskorn::DecryptCbcInPlace(GetParam().algorithm, kKey.data(), iv.data(), data.data(),
                                                data.size(), threads, &raised));
        EXPECT_EQ(ToHex(data), ToHex(cipher)) << threads << " threads";
    }
}

// Test names come from each case's name field, so a failure reads as Des, DesX or TripleDes.
INSTANTIATE_TEST_SUITE_P(Algorithms, ParallelCbcTest,
                         ::testing::Values(AlgorithmCase{"Des", DesAlgorithm::Des},
                                           AlgorithmCase{"DesX", DesAlgorithm::DesX},
                                           AlgorithmCase{"TripleDes", DesAlgorithm::TripleDes}),
                         [](const ::testing::TestParamInfo<AlgorithmCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DecryptThreadCount, IsBetweenOneAndTheCap) {
    // Only the range is checked, not a particular count.
    const unsigned count = vaskorn::DecryptThreadCount();
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, vaskorn::kMaxDecryptThreads);
}

}  // namespace
}  // namespace enginetest
