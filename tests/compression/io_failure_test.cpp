// The component under failing file operations (the fault-injection library preloaded):
// every failed read, write or close gives a nonzero result, and the destination keeps what
// it held before, with no partial or temporary file left.
#include <ostream>

#include "compression_fixture.h"
#include "fault_control.h"

namespace compression_test {
namespace {

struct Fault {
    const char* what;
    bool compressing;   // else uncompressing
    const char* spec;
    const char* pathText;  // "src/" the input, "dst/" the output
    size_t size = 400 * 1024;  // several 64 KiB reads and writes either way
};

// Large enough for the multi-threaded compressor and for two of its rounds.
constexpr size_t kLarge = 6 * 1024 * 1024 + 5;

void PrintTo(const Fault& f, std::ostream* os) { *os << f.what; }

class IoFailure : public CompressionTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(IoFailure, FailsAndLeavesTheDestinationAsItWas) {
    ASSERT_TRUE(faultinject::Loaded()) << "the fault-injection library is not preloaded";
    const Fault& f = GetParam();
    const std::string content = MixedContent(f.size, 11);
    const std::string plain = MakeSource("data.bin", content);
    std::string input = plain;
    if (!f.compressing) {
        ASSERT_EQ(Compress(plain, source_), 0);
        input = source_ + "data.bin.gz";
    }
    // An older file of the output's name must survive the failed call byte for byte.
    const std::string target = dest_ + (f.compressing ? "data.bin.gz" : "data.bin");
    ASSERT_TRUE(WriteFile(target, "previous contents"));

    int result = 0;
    {
        faultinject::ScopedFault fault(f.spec, f.pathText);
        ASSERT_TRUE(fault.Armed());
        result = f.compressing ? Compress(input, dest_) : Uncompress(input, dest_);
        EXPECT_EQ(faultinject::Hits(), 1) << "the fault never met the call";
    }
    EXPECT_NE(result, 0);
    EXPECT_EQ(ReadFile(target), "previous contents");
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{f.compressing ? "data.bin.gz" : "data.bin"});

    // Unfaulted, the same call succeeds.
    EXPECT_EQ(f.compressing ? Compress(input, dest_) : Uncompress(input, dest_), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IoFailure,
    ::testing::Values(Fault{"compress_first_read", true, "read:1:EIO", "src/data.bin"},
                      Fault{"compress_later_read", true, "read:4:EIO", "src/data.bin"},
                      Fault{"compress_first_write", true, "write:1:ENOSPC", "dst/"},
                      Fault{"compress_close", true, "close:1:EIO", "dst/"},
                      Fault{"uncompress_first_read", false, "read:1:EIO", "src/data.bin.gz"},
                      Fault{"uncompress_later_read", false, "read:3:EIO", "src/data.bin.gz"},
                      Fault{"uncompress_later_write", false, "write:3:ENOSPC", "dst/"},
                      Fault{"uncompress_close", false, "close:1:EDQUOT", "dst/"},
                      Fault{"compress_large_first_read", true, "read:1:EIO", "src/data.bin", kLarge},
                      Fault{"compress_large_second_round_read", true, "read:2:EIO", "src/data.bin", kLarge},
                      Fault{"compress_large_header_write", true, "write:1:ENOSPC", "dst/", kLarge},
                      Fault{"compress_large_second_round_write", true, "write:40:ENOSPC", "dst/", kLarge},
                      Fault{"compress_large_close", true, "close:1:EIO", "dst/", kLarge}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace compression_test
