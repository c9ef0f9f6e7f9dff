// Uncompressing in the work folder straight into the working file's name: what a run left
// there (a file, or a link, never followed) is replaced, the bytes are gzip's own, and a
// failed uncompression leaves nothing at the name.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archive/sefileinfo.h"
#include "bindings_fixture.h"

namespace bindings_test {
namespace {

enum class LeftAtTheName { Nothing, File, Link };

struct InPlaceCase {
    const char* name;
    LeftAtTheName left;
    bool validGzip;
    bool cut;  // the gzip stream ends early
};
void PrintTo(const InPlaceCase& c, std::ostream* out) { *out << c.name; }

class UncompressInPlace : public BindingsTest, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(UncompressInPlace, ReplacesWhatWasThereOrLeavesNothing) {
    const InPlaceCase& c = GetParam();
    std::string plain;
    for (int i = 0; i < 400; ++i) plain += "line " + std::to_string(i * 7919) + " of the notes\n";
    WriteFile(root + "g.txt", plain);
    ASSERT_EQ(RunCommand({"gzip", "-k", "-6", root + "g.txt"}), 0);
    std::string gz = c.validGzip ? ReadBytes(root + "g.txt.gz") : "this is not gzip data at all";
    if (c.cut) gz.resize(gz.size() / 2);
    WriteFile(work + "g.txt.gz", gz);

    const std::string output = work + "g.txt";
    WriteFile(root + "outside", "not to be written");
    if (c.left == LeftAtTheName::File) WriteFile(output, "an older working file");
    if (c.left == LeftAtTheName::Link) {
        ASSERT_EQ(symlink((root + "outside").c_str(), output.c_str()), 0);
    }

    const int result = Bindings().UncompressInWorkFolder("g.txt.gz", FLAG_COMPRESSED);
    EXPECT_EQ(ReadBytes(root + "outside"), "not to be written");
    struct stat st;
    if (c.validGzip && !c.cut) {
        EXPECT_EQ(result, 0);
        ASSERT_EQ(lstat(output.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);  // owner only, as every working file
        EXPECT_TRUE(ReadBytes(output) == plain);
    } else {
        EXPECT_EQ(result, -2);
        errno = 0;
        EXPECT_NE(lstat(output.c_str(), &st), 0);
        EXPECT_EQ(errno, ENOENT);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UncompressInPlace,
    ::testing::Values(InPlaceCase{"FreshName", LeftAtTheName::Nothing, true, false},
                      InPlaceCase{"FileLeftAtTheName", LeftAtTheName::File, true, false},
                      InPlaceCase{"LinkLeftAtTheName", LeftAtTheName::Link, true, false},
                      InPlaceCase{"NotGzip", LeftAtTheName::Nothing, false, false},
                      InPlaceCase{"CutShort", LeftAtTheName::Nothing, true, true},
                      InPlaceCase{"CutShortOverALink", LeftAtTheName::Link, true, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace bindings_test
