// DesCrypto reading an input that another thread is still writing (SetInputFollow): the
// output is that of the finished file, the announced length ends the input (the call waits
// until the file holds it), and a cancel stops a call that waits for more.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "engine_test_support.h"
#include "test_files.h"

namespace enginetest {
namespace {

const Bytes kKeyRecord = FromHex("0123456789abcdef 133457799bbcdff1 f0e1d2c3b4a59687 0f1e2d3c4b5a6978");
constexpr int kStopped = -6;

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct FollowCase {
    const char* name;
    int code;
    size_t size;   // bytes the writer writes
    size_t piece;  // written at a time
    // Set before the call (>= 0) or, when negative, set to size once the writer is done.
    long long announced;
    int expected;
    size_t covered;  // bytes of the input the output must be made of
};
void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.name; }

const FollowCase kCases[] = {
    // The length becomes known only when the writer is done.
    {"EncryptGrowingFile", 5, 300001, 777, -1, 0, 300001},
    {"DecryptGrowingFile", 6, 3 * 1024 * 1024 + 8, 65536, -1, 0, 3 * 1024 * 1024 + 8},
    {"EncryptEmptyFile", 1, 0, 1, -1, 0, 0},
    // Known from the start: what lies beyond it is never read.
    {"LengthKnownFromTheStartEndsTheInput", 5, 4096 + 20, 500, 4096, 0, 4096},
};

class FollowedInput : public EngineTest, public ::testing::WithParamInterface<FollowCase> {
protected:
    void TearDown() override {
        if (engine_) {
            engine_->SetInputFollow(nullptr);
            engine_->SetCancelFlag(nullptr);
        }
    }
};

TEST_P(FollowedInput, ReadsTheInputAsItGrows) {
    const FollowCase& c = GetParam();
    const Bytes bytes = PatternBytes(c.size, 11);
    const std::string input = MakeFile("growing", {});
    const std::string output = PathOf("out");
    std::atomic<long long> finalLength{c.announced};
    static_assert(sizeof(std::atomic<long long>) == sizeof(long long));
    std::thread writer([&] {
        AppendInPieces(input, bytes.data(), bytes.size(), c.piece);
        if (c.announced < 0) finalLength.store(static_cast<long long>(bytes.size()));
    });
    engine_->SetInputFollow(reinterpret_cast<const long long*>(&finalLength));
    const int result = engine_->DesCrypto(input.c_str(), output.c_str(), kKeyRecord.data(), c.code);
    engine_->SetInputFollow(nullptr);
    writer.join();
    ASSERT_EQ(result, c.expected);
    if (result != 0) return;

    // The oracle: the same call on the finished bytes, without following.
    const std::string whole = MakeFile("whole", Slice(bytes, 0, c.covered));
    const std::string expected = PathOf("expected");
    ASSERT_EQ(engine_->DesCrypto(whole.c_str(), expected.c_str(), kKeyRecord.data(), c.code), 0);
    EXPECT_EQ(ReadFileBytes(output), ReadFileBytes(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowedInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer that stopped short: the length not known yet, or more than the file holds.
class FollowedInputCancel : public FollowedInput {};

TEST_P(FollowedInputCancel, StopsACallWaitingForMoreAndRemovesItsOutput) {
    const std::string input = MakeFile("growing", PatternBytes(1000, 3));
    const std::string output = PathOf("out");
    const long long announced = GetParam().announced;
    std::atomic<int> flag{0};
    std::thread canceller([&] {
        // The call waits at the end of the 1000 bytes until the flag is raised.
        while (!FileExists(output)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        flag.store(1);
    });
    engine_->SetCancelFlag(reinterpret_cast<const int*>(&flag));
    engine_->SetInputFollow(&announced);
    EXPECT_EQ(engine_->DesCrypto(input.c_str(), output.c_str(), kKeyRecord.data(), GetParam().code), kStopped);
    canceller.join();
    EXPECT_FALSE(FileExists(output));
}

const FollowCase kShortWriters[] = {
    {"EncryptLengthUnknown", 5, 1000, 1000, -1, kStopped, 0},
    {"DecryptLengthBeyondTheFile", 6, 1000, 1000, 2000, kStopped, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, FollowedInputCancel, ::testing::ValuesIn(kShortWriters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowedInput, WithoutARegistrationTheInputEndsAtTheFilesEnd) {
    const Bytes bytes = PatternBytes(5000, 5);
    const std::string input = MakeFile("in", bytes);
    const long long unknown = -1;
    engine_->SetInputFollow(&unknown);
    engine_->SetInputFollow(nullptr);  // cleared: the call must not wait
    ASSERT_EQ(engine_->DesCrypto(input.c_str(), PathOf("out").c_str(), kKeyRecord.data(), 5), 0);
    EXPECT_EQ(ReadFileBytes(PathOf("out")).size(), 5000u);
}

}  // namespace
}  // namespace enginetest
