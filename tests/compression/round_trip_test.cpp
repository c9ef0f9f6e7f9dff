// Compress then uncompress gives back every byte; `gzip -d` reads what the component writes.
#include <sys/stat.h>

#include "compression_fixture.h"
#include "platform/files.h"

namespace compression_test {
namespace {

struct RoundTripCase {
    const char* label;
    const char* name;
    std::string content;
};

std::string PrintCase(const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.label; }
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.label; }

class RoundTrip : public CompressionTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, GivesBackTheSourceAndGzipAgrees) {
    const RoundTripCase& c = GetParam();
    const std::string source = MakeSource(c.name, c.content);
    const std::string packed = dest_ + c.name + ".gz";

    ASSERT_EQ(Compress(source, dest_), 0);
    ASSERT_TRUE(plat::FileExists(packed));
    EXPECT_EQ(ReadFile(source), c.content) << "source changed";
    EXPECT_FALSE(plat::FileExists(source + ".gz")) << "output went to the source folder";
    const std::string gz = ReadFile(packed);
    ASSERT_GE(gz.size(), 18u);
    EXPECT_EQ(gz.substr(0, 3), std::string("\x1f\x8b\x08", 3));

    // An independent reader: the gzip tool, as a separate process.
    const std::string byGzip = root_ + "by-gzip";
    ASSERT_EQ(RunCommand({"gzip", "-d", "-c", packed}, byGzip), 0);
    EXPECT_TRUE(ReadFile(byGzip) == c.content) << "gzip -d disagrees";

    // Uncompress into a third folder, away from the source.
    const std::string out = root_ + "out/";
    ASSERT_TRUE(plat::CreateFolderTree(out));
    ASSERT_EQ(Uncompress(packed, out), 0);
    EXPECT_TRUE(ReadFile(out + c.name) == c.content) << "round trip differs";
    EXPECT_EQ(StagingFilesIn(out), std::vector<std::string>{});
    EXPECT_TRUE(plat::FileExists(packed)) << "compressed input must stay";
}

// Sizes around the 64 KiB stream buffer and one of a few MB.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RoundTrip,
    ::testing::Values(RoundTripCase{"Empty", "empty.txt", ""},
                      RoundTripCase{"OneByte", "one", "x"},
                      RoundTripCase{"Small", "hello.txt", "hello, world\n"},
                      RoundTripCase{"AllZeroBytes", "zeros.bin", std::string(300000, '\0')},
                      RoundTripCase{"BufferMinusOne", "a.bin", MixedContent(65535, 1)},
                      RoundTripCase{"BufferExactly", "b.bin", MixedContent(65536, 2)},
                      RoundTripCase{"BufferPlusOne", "c.bin", MixedContent(65537, 3)},
                      RoundTripCase{"ThreeMegabytes", "large.dat", MixedContent(3 * 1024 * 1024 + 17, 4)}),
    PrintCase);

using ReplaceAndModes = CompressionTest;

TEST_F(ReplaceAndModes, ExistingTargetsAreReplacedOnSuccess) {
    const std::string source = MakeSource("doc.txt", "new contents\n");
    WriteFile(dest_ + "doc.txt.gz", "stale compressed file");
    ASSERT_EQ(Compress(source, dest_), 0);

    const std::string out = root_ + "out/";
    ASSERT_TRUE(plat::CreateFolderTree(out));
    WriteFile(out + "doc.txt", std::string(100000, 'o'));  // longer than the new contents
    ASSERT_EQ(Uncompress(dest_ + "doc.txt.gz", out), 0);
    EXPECT_EQ(ReadFile(out + "doc.txt"), "new contents\n");
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The compressed intermediate is private; the extracted file is the user's and gets the
// mode the umask gives a new file.
TEST_F(ReplaceAndModes, CompressedFileIsPrivateAndExtractedFileFollowsUmask) {
    const std::string source = MakeSource("report.txt", "quarterly figures\n");
    const mode_t saved = umask(022);
    ASSERT_EQ(Compress(source, dest_), 0);
    EXPECT_EQ(ModeOf(dest_ + "report.txt.gz"), 0600u);

    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
        umask(mask);
        ASSERT_EQ(Uncompress(dest_ + "report.txt.gz", root_), 0);
        EXPECT_EQ(ModeOf(root_ + "report.txt"), 0666u & ~mask) << "umask " << std::oct << mask;
    }
    umask(saved);
}

}  // namespace
}  // namespace compression_test
