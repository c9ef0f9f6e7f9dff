// Files made by the gzip tool, in its various forms, are read by DllCallUnCompress.
#include "compression_fixture.h"
#include "platform/files.h"

namespace compression_test {
namespace {

struct GzipToolCase {
    const char* label;
    // Each inner vector holds the options for one gzip run. Every run yields one member, and the
    // members are appended in order.
    std::vector<std::vector<std::string>> options;  // one gzip run per member, concatenated
};

std::string PrintCase(const ::testing::TestParamInfo<GzipToolCase>& info) { return info.param.label; }
void PrintTo(const GzipToolCase& c, std::ostream* os) { *os << c.label; }

class MadeByGzip : public CompressionTest, public ::testing::WithParamInterface<GzipToolCase> {};

TEST_P(MadeByGzip, IsReadBack) {
    std::string expected;
    std::string gz;
    int member = 0;
    for (const std::vector<std::string>& options : GetParam().options) {
        // The first member is 700000 bytes of MixedContent, and each later member is "second
        // member\n". expected is their concatenation, which is what a multi-member reader must
        // return.
        const std::string content = member == 0 ? MixedContent(700000, 11) : "second member\n";
        const std::string part = MakeSource("part" + std::to_string(member), content);
        std::vector<std::string> argv{"gzip"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("-c");
        argv.push_back(part);
        // Each run overwrites the same member.gz, so it is read and appended to gz before the next
        // run.
        const std::string packed = root_ + "member.gz";
        ASSERT_EQ(RunCommand(argv, packed), 0);
        gz += ReadFile(packed);
        expected += content;
        ++member;
    }
    // The ".bin.gz" name makes Uncompress write dest_ + "made-by-gzip.bin".
    const std::string input = source_ + "made-by-gzip.bin.gz";
    WriteFile(input, gz);

    ASSERT_EQ(Uncompress(input, dest_), 0);
    EXPECT_TRUE(ReadFile(dest_ + "made-by-gzip.bin") == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MadeByGzip,
    ::testing::Values(GzipToolCase{"Default", {{}}},
                      GzipToolCase{"Best", {{"-9"}}},
                      GzipToolCase{"FastWithoutName", {{"-1", "-n"}}},
                      GzipToolCase{"TwoMembers", {{"-6"}, {"-9"}}},
                      GzipToolCase{"ThreeMembers", {{}, {"-1"}, {"-n"}}}),
    PrintCase);

using GzipToolEdges = CompressionTest;

// A member with no content must still produce a file, of length zero.
TEST_F(GzipToolEdges, EmptyFileCompressedByGzip) {
    const std::string empty = MakeSource("empty", "");
    ASSERT_EQ(RunCommand({"gzip", "-c", empty}, source_ + "empty.gz"), 0);
    ASSERT_EQ(Uncompress(source_ + "empty.gz", dest_), 0);
    EXPECT_TRUE(plat::FileExists(dest_ + "empty"));
    EXPECT_EQ(plat::FileSize(dest_ + "empty"), 0);
}

}  // namespace
}  // namespace compression_test
