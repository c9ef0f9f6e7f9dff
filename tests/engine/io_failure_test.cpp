// The engine under failing file operations (the fault-injection library preloaded): every
// failed read, write, flush or close gives the call's failure result, never 0.
#include <functional>
#include <ostream>

#include "engine_test_support.h"
#include "fault_control.h"

namespace enginetest {
namespace {

struct DesCryptoFault {
    const char* what;
    const char* fault;
    const char* pathText;  // which of the two files the fault is aimed at
    int expected;
};

void PrintTo(const DesCryptoFault& f, std::ostream* os) { *os << f.what; }

std::string FaultName(const ::testing::TestParamInfo<DesCryptoFault>& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

const Bytes kKey = FromHex("0f1e2d3c4b5a6978133457799bbcdff1a1b2c3d4e5f607185d4c3b2a19087f6e");

class DesCryptoFaultTable : public EngineTest, public ::testing::WithParamInterface<DesCryptoFault> {
protected:
    // Runs DesCrypto on input under the table's fault, which must meet the call once; then
    // the same call without the fault succeeds, so the failure is the fault's alone.
    void ExpectFaultReported(const std::string& input, int code) {
        ASSERT_TRUE(faultinject::Loaded()) << "the fault-injection library is not preloaded";
        const DesCryptoFault& f = GetParam();
        const std::string out = PathOf("cipher-output");
        int result = 0;
        {
            faultinject::ScopedFault fault(f.fault, f.pathText);
            ASSERT_TRUE(fault.Armed());
            result = engine_->DesCrypto(input.c_str(), out.c_str(), kKey.data(), code);
            EXPECT_EQ(faultinject::Hits(), 1) << "the fault never met the call";
        }
        EXPECT_EQ(result, f.expected);
        EXPECT_EQ(engine_->DesCrypto(input.c_str(), out.c_str(), kKey.data(), code), 0);
    }
};

class DesCryptoFaultTest : public DesCryptoFaultTable {};

TEST_P(DesCryptoFaultTest, FailureIsReported) {
    // Several chunks, so that a failure in the middle is not taken for the end of the file.
    ExpectFaultReported(MakeFile("plain-input", PatternBytes(5000, 7)), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DesCryptoFaultTest,
    ::testing::Values(DesCryptoFault{"first read", "read:1:EIO", "plain-input", -3},
                      DesCryptoFault{"read in the middle", "read:3:EIO", "plain-input", -3},
                      DesCryptoFault{"first write", "write:1:ENOSPC", "cipher-output", -4},
                      DesCryptoFault{"later write", "write:7:ENOSPC", "cipher-output", -4},
                      DesCryptoFault{"flush", "flush:1:EIO", "cipher-output", -4},
                      DesCryptoFault{"close of the output", "close:1:EIO", "cipher-output", -4}),
    FaultName);

// Decryption reads and writes in batches of several megabytes, decrypted on several threads:
// a failure in a later batch is still the call's failure.
class LargeDecryptFaultTest : public DesCryptoFaultTable {};

TEST_P(LargeDecryptFaultTest, FailureIsReported) {
    ExpectFaultReported(MakeFile("plain-input", PatternBytes(5 * 1024 * 1024 + 3, 9)), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LargeDecryptFaultTest,
    ::testing::Values(DesCryptoFault{"read of the first batch", "read:1:EIO", "plain-input", -3},
                      DesCryptoFault{"read of the second batch", "read:2:EIO", "plain-input", -3},
                      DesCryptoFault{"write of the first batch", "write:1:ENOSPC", "cipher-output", -4},
                      DesCryptoFault{"write of the last batch", "write:3:ENOSPC", "cipher-output", -4},
                      DesCryptoFault{"close of the output", "close:1:EIO", "cipher-output", -4}),
    FaultName);

class DigestFaultTest : public EngineTest {};

TEST_F(DigestFaultTest, ReadErrorGivesFailureAndLeavesTheOutputAlone) {
    ASSERT_TRUE(faultinject::Loaded());
    const std::string path = MakeFile("digested", PatternBytes(4000, 3));
    const Engine& e = *engine_;
    const std::function<int(uint8_t*)> calls[] = {
        [&](uint8_t* out) { return e.digestFile(path.c_str(), out); },
        [&](uint8_t* out) { return e.digestFileWithLen(path.c_str(), 3500, out); },
    };
    for (const auto& call : calls) {
        for (const char* failing : {"read:1:EIO", "read:2:EIO"}) {
            SCOPED_TRACE(failing);
            uint8_t out[16];
            std::fill(std::begin(out), std::end(out), 0xA5);
            {
                faultinject::ScopedFault fault(failing, "digested");
                EXPECT_EQ(call(out), -1);
                EXPECT_EQ(faultinject::Hits(), 1);
            }
            for (uint8_t b : out) EXPECT_EQ(b, 0xA5);
            EXPECT_EQ(call(out), 0);  // unfaulted
        }
    }
}

}  // namespace
}  // namespace enginetest
