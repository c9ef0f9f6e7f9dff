// text/uri-list decoding as file managers send it.
#include <gtest/gtest.h>

#include <ostream>

#include "droppedfiles.h"

namespace {

struct UriListCase {
    const char* name;
    std::string list;
    std::vector<std::string> paths;
};

// gtest prints this for a failing case instead of the struct's raw bytes, so failures name the
// case.
void PrintTo(const UriListCase& c, std::ostream* out) { *out << c.name; }

class DecodeUriListTest : public ::testing::TestWithParam<UriListCase> {};

TEST_P(DecodeUriListTest, GivesTheLocalPathsInOrder) {
    EXPECT_EQ(DecodeUriList(GetParam().list), GetParam().paths);
}

// Each case's name becomes its test's suffix; %2525 must come out as %25, so escapes are decoded
// in a single pass, and hosts other than none or localhost, like other schemes, are dropped
// instead of mapped.
INSTANTIATE_TEST_SUITE_P(
    Lists, DecodeUriListTest,
    ::testing::Values(
        UriListCase{"FolderAndFileWithSpace", "file:///home/ann/Reports\r\nfile:///home/ann/my%20notes.txt\r\n",
                    {"/home/ann/Reports", "/home/ann/my notes.txt"}},
        UriListCase{"LastLineWithoutBreak", "file:///a\nfile:///b", {"/a", "/b"}},
        UriListCase{"CommentsAndBlankLinesSkipped", "# from the desktop\r\n\r\nfile:///x\r\n", {"/x"}},
        UriListCase{"LocalhostAndShortForm", "file://localhost/srv/a\nfile:/srv/b\nFILE:///srv/c\n",
                    {"/srv/a", "/srv/b", "/srv/c"}},
        UriListCase{"OtherHostsAndSchemesLeftOut",
                    "file://server/share/a\nhttp://example.org/b\nsmb://host/c\nfile:///ok\n", {"/ok"}},
        UriListCase{"EscapesOfEveryKind", "file:///d/%C3%A9t%C3%A9%2525%23%3F%5c\n", {"/d/\xC3\xA9t\xC3\xA9%25#?\\"}},
        UriListCase{"BrokenEscapeKeptAsTyped", "file:///d/100%\nfile:///d/%zz\n", {"/d/100%", "/d/%zz"}},
        UriListCase{"EscapedNulRefused", "file:///d/a%00b\nfile:///d/c\n", {"/d/c"}},
        UriListCase{"PlainPathsTakenAsTheyStand", "/tmp/with space\n", {"/tmp/with space"}},
        UriListCase{"TrailingNulOfSomeSources", std::string("file:///z\r\n\0", 11), {"/z"}},
        UriListCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<UriListCase>& info) { return info.param.name; });

TEST(PercentDecodeTest, DecodesUpperAndLowerHex) {
    std::string decoded;
    // Hex digits in either case decode; the text goes into the out-parameter and the result tells
    // whether decoding succeeded.
    ASSERT_TRUE(PercentDecode("%2f%2F%41", decoded));
    EXPECT_EQ(decoded, "//A");
}

}  // namespace
