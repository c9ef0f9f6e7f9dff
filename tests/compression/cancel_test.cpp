// A cancel flag registered with the component stops compression (on several threads and on
// one) and uncompression inside a large file: a small part is read or written, and neither
// the output nor a temporary file stays.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <ostream>

#include "cancel_flag.h"
#include "cancel_probe.h"
#include "compression_fixture.h"
#include "file_io.h"
#include "gzip_stream.h"
#include "parallel_gzip.h"
#include "result_codes.h"
#include "staged_output.h"

namespace compression_test {
namespace {

constexpr int64_t kLargeSize = 200LL * 1024 * 1024;
constexpr int64_t kCancelAfter = 16LL * 1024 * 1024;
// Moved after the raise at most: a round of the parallel compressor, with room to spare.
constexpr int64_t kMostAfterRaise = 24LL * 1024 * 1024;

class CompressionCancel : public CompressionTest {
protected:
    static void SetUpTestSuite() {
        CompressionTest::SetUpTestSuite();
        setCancelFlag_ = library_->Export<SetCancelFlagCall>("SetCancelFlag");
        folder_ = new ScratchFolder("cmpcancel");
        large_ = *folder_ / "large.bin";
        ASSERT_TRUE(WriteLargeFile(large_, kLargeSize));
        // Zeros squeeze to almost nothing: uncompressing them is nearly all writing.
        zerosGz_ = *folder_ / "zeros.bin.gz";
        ASSERT_TRUE(WriteGzippedZeros(zerosGz_, kLargeSize));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
        setCancelFlag_ = nullptr;
        CompressionTest::TearDownTestSuite();
    }
    void SetUp() override {
        CompressionTest::SetUp();
        ASSERT_NE(setCancelFlag_, nullptr) << "Compression.dll exports no SetCancelFlag";
    }
    void TearDown() override {
        if (setCancelFlag_) setCancelFlag_(nullptr);
        CompressionTest::TearDown();
    }

    static SetCancelFlagCall setCancelFlag_;
    static ScratchFolder* folder_;
    static std::string large_;
    static std::string zerosGz_;
};
SetCancelFlagCall CompressionCancel::setCancelFlag_ = nullptr;
ScratchFolder* CompressionCancel::folder_ = nullptr;
std::string CompressionCancel::large_;
std::string CompressionCancel::zerosGz_;

struct Step {
    const char* name;
    CancelWhenMoved::Side side;  // what the step does most of
    bool uncompress;
};
void PrintTo(const Step& step, std::ostream* out) { *out << step.name; }

class CompressionCancelStep : public CompressionCancel, public ::testing::WithParamInterface<Step> {};

TEST_P(CompressionCancelStep, StopsInsideALargeFileAndLeavesNothing) {
    const Step& step = GetParam();
    std::atomic<int> flag{0};
    setCancelFlag_(reinterpret_cast<const int*>(&flag));
    const ProcessIo before = ProcessIoNow();
    CancelWhenMoved probe(flag, step.side, kCancelAfter);
    const int result = step.uncompress ? Uncompress(zerosGz_, dest_) : Compress(large_, dest_);
    ASSERT_TRUE(probe.Stop()) << "the call ended before the cancel";
    const ProcessIo after = ProcessIoNow();
    const int64_t moved = step.side == CancelWhenMoved::Side::Read ? after.read - before.read
                                                                    : after.written - before.written;

    EXPECT_EQ(result, compression::kStopped);
    EXPECT_LT(moved, kLargeSize / 2) << "the call went on well into the file";
    EXPECT_LT(moved - probe.MovedAtRaise(), kMostAfterRaise) << "the call went on after the flag was raised";
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{}) << "a stopped call left a file";
}

INSTANTIATE_TEST_SUITE_P(Steps, CompressionCancelStep,
                         ::testing::Values(Step{"Compress", CancelWhenMoved::Side::Read, false},
                                           Step{"Uncompress", CancelWhenMoved::Side::Written, true}),
                         [](const ::testing::TestParamInfo<Step>& info) { return info.param.name; });

// The single-threaded stream (one processor, or a small file) stops as well.
TEST_F(CompressionCancel, TheSingleThreadedStreamStopsToo) {
    std::atomic<int> flag{0};
    compression::SetThreadCancelFlag(reinterpret_cast<const int*>(&flag));
    const compression::ScopedFd input(compression::OpenRegularFileForReading(large_.c_str()));
    ASSERT_TRUE(input.valid());
    const ProcessIo before = ProcessIoNow();
    compression::Result result;
    {
        compression::StagedOutput output(dest_ + "large.bin.gz");
        ASSERT_TRUE(output.Opened());
        CancelWhenMoved probe(flag, CancelWhenMoved::Side::Read, kCancelAfter);
        result = compression::GzipCompress(input.get(), output);
        ASSERT_TRUE(probe.Stop());
    }
    compression::SetThreadCancelFlag(nullptr);
    EXPECT_EQ(result, compression::kStopped);
    EXPECT_LT(ProcessIoNow().read - before.read, kLargeSize / 2);
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{});
}

// A flag registered and left at 0 changes no byte; a raised one stops the next call before
// it reads; a cleared one lets calls run to their end again.
TEST_F(CompressionCancel, OnlyARaisedFlagStopsACall) {
    const std::string content = MixedContent(3 * 1024 * 1024 + 17, 5);
    const std::string source = MakeSource("mixed.bin", content);
    ASSERT_EQ(Compress(source, dest_), 0);
    const std::string unflagged = ReadFile(dest_ + "mixed.bin.gz");
    ASSERT_EQ(unlink((dest_ + "mixed.bin.gz").c_str()), 0);

    std::atomic<int> flag{0};
    setCancelFlag_(reinterpret_cast<const int*>(&flag));
    ASSERT_EQ(Compress(source, dest_), 0);
    EXPECT_EQ(ReadFile(dest_ + "mixed.bin.gz"), unflagged);
    ASSERT_EQ(Uncompress(dest_ + "mixed.bin.gz", root_), 0);
    EXPECT_EQ(ReadFile(root_ + "mixed.bin"), content);

    flag.store(1);
    ASSERT_EQ(unlink((dest_ + "mixed.bin.gz").c_str()), 0);
    EXPECT_EQ(Compress(source, dest_), compression::kStopped);
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{});

    setCancelFlag_(nullptr);
    EXPECT_EQ(Compress(source, dest_), 0);
    EXPECT_EQ(ReadFile(dest_ + "mixed.bin.gz"), unflagged);
}

}  // namespace
}  // namespace compression_test
