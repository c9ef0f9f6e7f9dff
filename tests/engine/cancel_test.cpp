// A cancel flag registered with the engine stops DesCrypto and the file digests inside a
// large file: they read a small part of it, leave no output and no digest behind.
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <ostream>
#include <thread>

#include "cancel_probe.h"
#include "engine_test_support.h"

namespace enginetest {
namespace {

constexpr int64_t kLargeSize = 200LL * 1024 * 1024;
// The call has certainly started on the file when this much has been read.
constexpr int64_t kCancelAfter = 16LL * 1024 * 1024;
// Read after the raise at most: a decryption batch and stdio's buffers, with room to spare.
constexpr int64_t kMostAfterRaise = 24LL * 1024 * 1024;
constexpr int kDesCryptoStopped = -6;
constexpr int kDigestStopped = -2;

const Bytes kKeyRecord = FromHex(
    "0123456789abcdef 133457799bbcdff1 f0e1d2c3b4a59687 0f1e2d3c4b5a6978");

struct Step {
    const char* name;
    // Runs the step on input, writing (if it writes) to output; returns its result.
    std::function<int(const Engine&, const std::string& input, const std::string& output, uint8_t* digest)> run;
    int stopped;
};
void PrintTo(const Step& step, std::ostream* out) { *out << step.name; }

const Step kSteps[] = {
    {"Encrypt",
     [](const Engine& e, const std::string& in, const std::string& out, uint8_t*) {
         return e.DesCrypto(in.c_str(), out.c_str(), kKeyRecord.data(), 5);
     },
     kDesCryptoStopped},
    {"Decrypt",
     [](const Engine& e, const std::string& in, const std::string& out, uint8_t*) {
         return e.DesCrypto(in.c_str(), out.c_str(), kKeyRecord.data(), 4);
     },
     kDesCryptoStopped},
    {"Digest",
     [](const Engine& e, const std::string& in, const std::string&, uint8_t* digest) {
         return e.digestFile(in.c_str(), digest);
     },
     kDigestStopped},
    {"DigestWithLength",
     [](const Engine& e, const std::string& in, const std::string&, uint8_t* digest) {
         return e.digestFileWithLen(in.c_str(), static_cast<unsigned>(kLargeSize - 16), digest);
     },
     kDigestStopped},
};

class EngineCancel : public EngineTest, public ::testing::WithParamInterface<Step> {
protected:
    static void SetUpTestSuite() {
        folder_ = new ScratchFolder("enginecancel");
        large_ = *folder_ / "large.bin";
        ASSERT_TRUE(WriteLargeFile(large_, kLargeSize));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void TearDown() override {
        if (engine_) engine_->SetCancelFlag(nullptr);
    }
    static ScratchFolder* folder_;
    static std::string large_;
};
ScratchFolder* EngineCancel::folder_ = nullptr;
std::string EngineCancel::large_;

TEST_P(EngineCancel, StopsInsideALargeFileAndLeavesNothing) {
    const Step& step = GetParam();
    const std::string output = PathOf("out.bin");
    uint8_t digest[16];
    std::memset(digest, 0xA5, sizeof digest);

    std::atomic<int> flag{0};
    engine_->SetCancelFlag(reinterpret_cast<const int*>(&flag));
    const ProcessIo before = ProcessIoNow();
    CancelWhenMoved probe(flag, CancelWhenMoved::Side::Read, kCancelAfter);
    const int result = step.run(*engine_, large_, output, digest);
    ASSERT_TRUE(probe.Stop()) << "the call ended before it had read " << kCancelAfter << " bytes";
    const int64_t read = ProcessIoNow().read - before.read;

    EXPECT_EQ(result, step.stopped);
    EXPECT_LT(read, kLargeSize / 2) << "the call went on well into the file";
    EXPECT_LT(read - probe.MovedAtRaise(), kMostAfterRaise) << "the call read on after the flag was raised";
    EXPECT_FALSE(PathExists(output)) << "a stopped call left its output";
    for (uint8_t byte : digest) ASSERT_EQ(byte, 0xA5) << "a stopped digest wrote its result";
}

INSTANTIATE_TEST_SUITE_P(Steps, EngineCancel, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& info) { return info.param.name; });

// A flag raised before the call stops it before it reads; a flag that stays 0, a flag of
// another thread and a cleared flag change nothing.
TEST_F(EngineTest, CancelFlagBelongsToTheThreadThatRegisteredIt) {
    const Bytes plain = PatternBytes(300 * 1024 + 5, 7);
    const std::string input = MakeFile("plain.bin", plain);
    const std::string reference = PathOf("reference.bin");
    ASSERT_EQ(engine_->DesCrypto(input.c_str(), reference.c_str(), kKeyRecord.data(), 3), 0);
    const Bytes expected = ReadFileBytes(reference);  // without a flag registered
    ASSERT_EQ(expected.size(), ZeroPadded(plain).size());

    std::atomic<int> raised{1};
    std::atomic<int> lowered{0};
    const std::string output = PathOf("out.bin");

    engine_->SetCancelFlag(reinterpret_cast<const int*>(&raised));
    EXPECT_EQ(engine_->DesCrypto(input.c_str(), output.c_str(), kKeyRecord.data(), 3), kDesCryptoStopped);
    EXPECT_FALSE(PathExists(output));
    uint8_t digest[16] = {};
    EXPECT_EQ(engine_->digestFile(input.c_str(), digest), kDigestStopped);

    // Lowered here while another thread registers a raised one.
    std::thread other([&] { engine_->SetCancelFlag(reinterpret_cast<const int*>(&raised)); });
    other.join();
    engine_->SetCancelFlag(reinterpret_cast<const int*>(&lowered));
    EXPECT_EQ(engine_->DesCrypto(input.c_str(), output.c_str(), kKeyRecord.data(), 3), 0);
    EXPECT_EQ(ReadFileBytes(output), expected);
    std::thread elsewhere([&] {
        engine_->SetCancelFlag(reinterpret_cast<const int*>(&raised));
        EXPECT_EQ(engine_->digestFile(input.c_str(), digest), kDigestStopped);
        engine_->SetCancelFlag(nullptr);
    });
    elsewhere.join();
    EXPECT_EQ(engine_->digestFile(input.c_str(), digest), 0);

    engine_->SetCancelFlag(nullptr);
    std::remove(output.c_str());
    EXPECT_EQ(engine_->DesCrypto(input.c_str(), output.c_str(), kKeyRecord.data(), 3), 0);
    EXPECT_EQ(ReadFileBytes(output), expected);
}

}  // namespace
}  // namespace enginetest
