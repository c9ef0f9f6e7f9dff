// DesCrypto with an output limit (SetOutputLimit): the output ends after the limit, on
// either side of a block and of a decryption batch, the bytes before it are those of the
// whole output (openssl as oracle), the limit belongs to the thread that set it, and no
// input is read past what the limit needs.
#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

#include "engine_test_support.h"
#include "test_files.h"

namespace enginetest {
namespace {

const Bytes kKeyRecord = FromHex("0123456789abcdef 133457799bbcdff1 f0e1d2c3b4a59687 0f1e2d3c4b5a6978");

Bytes Prefix(const Bytes& bytes, size_t length) { return Slice(bytes, 0, length < bytes.size() ? length : bytes.size()); }

struct LimitCase {
    const char* name;
    int code;      // 5 encrypts, 6 decrypts
    size_t size;   // plaintext bytes
    long long limit;
};
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

constexpr size_t kBatch = 2 * 1024 * 1024;  // the engine's decryption batch

const LimitCase kCases[] = {
    {"DecryptStopsAtTheStoredLength", 6, 3117, 3117},
    {"DecryptStopsInsideTheFirstBlock", 6, 3117, 5},
    {"DecryptStopsOnABlockEdge", 6, 3117, 3112},
    {"DecryptLimitZeroWritesNothing", 6, 3117, 0},
    {"DecryptLimitBeyondTheOutputWritesItAll", 6, 3117, 100000},
    {"DecryptStopsInsideTheSecondBatch", 6, kBatch + 4099, kBatch + 4099},
    {"DecryptStopsInsideTheFirstBatch", 6, kBatch + 4099, kBatch - 3},
    {"EncryptStopsInsideABlock", 5, 1000, 999},
};

class OutputLimitTest : public EngineTest {
protected:
    void TearDown() override {
        if (engine_) engine_->SetOutputLimit(-1);
    }
    // The whole output of DesCrypto over input, computed by openssl.
    Bytes Expected(int code, const Bytes& plain) {
        const Bytes key = Slice(kKeyRecord, 8, 24);
        const Bytes iv = Slice(kKeyRecord, 0, 8);
        const Bytes cipher = OpensslEnc("des-ede3-cbc", true, key, iv, ZeroPadded(plain));
        return code == 5 ? cipher : ZeroPadded(plain);
    }
    Bytes InputFor(int code, const Bytes& plain) {
        return code == 5 ? plain : Expected(5, plain);
    }
    Bytes Run(int code, const std::string& input, const std::string& output) {
        EXPECT_EQ(engine_->DesCrypto(input.c_str(), output.c_str(), kKeyRecord.data(), code), 0);
        return ReadFileBytes(output);
    }
};

class OutputLimit : public OutputLimitTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(OutputLimit, OutputEndsAtTheLimit) {
    const LimitCase& c = GetParam();
    const Bytes plain = PatternBytes(c.size, 23);
    const Bytes whole = Expected(c.code, plain);
    const std::string input = MakeFile("in", InputFor(c.code, plain));

    ASSERT_EQ(engine_->SetOutputLimit(c.limit), 0);
    const Bytes limited = Run(c.code, input, PathOf("limited"));
    EXPECT_EQ(limited.size(), std::min(whole.size(), static_cast<size_t>(c.limit)));
    EXPECT_TRUE(limited == Prefix(whole, static_cast<size_t>(c.limit)));
    if (c.code == 6 && c.limit == static_cast<long long>(c.size)) {
        EXPECT_TRUE(limited == plain);
    }

    // Another thread's calls are not limited; cleared, this one's are not either.
    Bytes other;
    std::thread([&] { other = Run(c.code, input, PathOf("other-thread")); }).join();
    EXPECT_EQ(other.size(), whole.size());
    ASSERT_EQ(engine_->SetOutputLimit(-1), 0);
    EXPECT_TRUE(Run(c.code, input, PathOf("cleared")) == whole);
}

// Once the limit is reached nothing more is read: a call following an input whose end is
// not announced returns at the limit instead of waiting for more (a stop after seconds
// would end a call that waits).
TEST_F(OutputLimitTest, ReadsOnlyTheBlocksTheLimitNeeds) {
    const Bytes plain = PatternBytes(4096, 5);
    const std::string input = MakeFile("growing", Expected(5, plain));
    std::atomic<int> stop{0};
    const long long unknown = -1;
    engine_->SetCancelFlag(reinterpret_cast<const int*>(&stop));
    engine_->SetInputFollow(&unknown);
    ASSERT_EQ(engine_->SetOutputLimit(1001), 0);
    std::thread stopper([&] {
        for (int i = 0; i < 500 && stop.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop.store(2);
    });
    const int result = engine_->DesCrypto(input.c_str(), PathOf("limited").c_str(), kKeyRecord.data(), 6);
    stop.store(1);
    stopper.join();
    engine_->SetInputFollow(nullptr);
    engine_->SetCancelFlag(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ReadFileBytes(PathOf("limited")) == Prefix(plain, 1001));
}

INSTANTIATE_TEST_SUITE_P(Limits, OutputLimit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enginetest
