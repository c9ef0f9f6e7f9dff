// The desktop's file icons from a MIME database and icon theme written by hand.
#include <gtest/gtest.h>

#include "fileicons.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

class FileIconFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_.Path().empty());
        // Lines are weight:type:pattern with an optional flags field, cs marking *.C as
        // case-sensitive; the two *.txt lines differ only in weight, and *.tar.gz and *.gz share
        // weight 50 to test the longer-pattern rule.
        WriteFile(root_ / "mime/globs2",
                  "# comment\n"
                  "50:text/plain:*.txt\n"
                  "50:text/x-readme:README*\n"
                  "50:application/x-compressed-tar:*.tar.gz\n"
                  "50:application/gzip:*.gz\n"
                  "50:image/png:*.png\n"
                  "50:text/x-c++src:*.C:cs\n"
                  "50:text/x-csrc:*.c\n"
                  "10:text/x-low:*.txt\n");
        // Both archive types map to one generic icon name, which the lookup tries after the type's
        // own name.
        WriteFile(root_ / "mime/generic-icons",
                  "application/x-compressed-tar:package-x-generic\napplication/gzip:package-x-generic\n");
        // A theme with a plain-text icon at 16 and 32, an image icon at 48 only.
        WriteFile(root_ / "icons/Mine/16x16/mimetypes/text-plain.png", "png16");
        WriteFile(root_ / "icons/Mine/32x32/mimetypes/text-plain.png", "png32");
        // Only the 48 size holds the generic image icon, so a 16 request must still take it.
        WriteFile(root_ / "icons/Mine/48x48/mimetypes/image-x-generic.png", "png48");
        // Only hicolor holds the package icon, so archive lookups must go past Mine to the next
        // theme.
        WriteFile(root_ / "icons/hicolor/16x16/mimetypes/package-x-generic.png", "pkg");
    }

    FileIconFinder Finder() {
        // Themes are searched in this order, Mine before hicolor.
        return FileIconFinder({root_ / "mime"}, {root_ / "icons"}, {"Mine", "hicolor"});
    }

    ScratchFolder root_{"svicons"};
};

TEST_F(FileIconFinderTest, TypesFollowTheGlobsWeightsAndLetterCase) {
    const FileIconFinder finder = Finder();
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"notes.txt", "text/plain"},          // the heavier of two matching globs
        {"NOTES.TXT", "text/plain"},          // globs ignore letter case unless marked
        {"README.md", "text/x-readme"},
        {"backup.tar.gz", "application/x-compressed-tar"},  // the longer of two equal weights
        {"main.C", "text/x-c++src"},          // case-sensitive glob
        {"main.c", "text/x-csrc"},
        {"data.unknownext", ""},
    };
    // A name that matches no glob gives an empty type.
    for (const auto& c : cases) EXPECT_EQ(finder.MimeTypeOf(c.name), c.type) << c.name;
}

TEST_F(FileIconFinderTest, IconNamesGoFromOwnToGeneric) {
    const FileIconFinder finder = Finder();
    // Names go from the type itself, its slash turned into a dash, through the generic-icons entry
    // if there is one, to the media class's x-generic name.
    EXPECT_EQ(finder.IconNamesFor("text/plain"), (std::vector<std::string>{"text-plain", "text-x-generic"}));
    EXPECT_EQ(finder.IconNamesFor("application/gzip"),
              (std::vector<std::string>{"application-gzip", "package-x-generic", "application-x-generic"}));
    EXPECT_TRUE(finder.IconNamesFor("").empty());
}

TEST_F(FileIconFinderTest, PicksTheThemeFileNearestTheRowHeight) {
    const FileIconFinder finder = Finder();
    EXPECT_EQ(finder.IconPathFor("a.txt", 16), root_ / "icons/Mine/16x16/mimetypes/text-plain.png");
    // 20 takes 32 though 16 is nearer, and 40 takes 32 as the biggest there is: the cases show the
    // smallest size at or above the height, else the largest.
    EXPECT_EQ(finder.IconPathFor("a.txt", 20), root_ / "icons/Mine/32x32/mimetypes/text-plain.png");
    EXPECT_EQ(finder.IconPathFor("a.txt", 40), root_ / "icons/Mine/32x32/mimetypes/text-plain.png");
    // No own icon: the generic one, from the next theme when the first lacks it.
    EXPECT_EQ(finder.IconPathFor("a.png", 16), root_ / "icons/Mine/48x48/mimetypes/image-x-generic.png");
    EXPECT_EQ(finder.IconPathFor("a.gz", 16), root_ / "icons/hicolor/16x16/mimetypes/package-x-generic.png");
    // a.c has a type, but no theme holds text-x-csrc or text-x-generic, so the path is empty.
    EXPECT_EQ(finder.IconPathFor("a.c", 16), "");
    EXPECT_EQ(finder.IconPathFor("noextension", 16), "");
}

TEST_F(FileIconFinderTest, BuiltInPictureByKind) {
    const FileIconFinder finder = Finder();
    EXPECT_EQ(finder.FallbackFor("a.txt"), FallbackIcon::Text);
    EXPECT_EQ(finder.FallbackFor("a.png"), FallbackIcon::Image);
    EXPECT_EQ(finder.FallbackFor("a.tar.gz"), FallbackIcon::Archive);
    // a.bin matches no glob and so gets the generic picture.
    EXPECT_EQ(finder.FallbackFor("a.bin"), FallbackIcon::Generic);
}

TEST(FileIconFinderBareDesktopTest, NoDatabaseMeansNoTypeAndTheGenericPicture) {
    ScratchFolder empty("svnomime");
    // Folders that don't exist raise nothing; the finder just knows no types and finds no icons.
    const FileIconFinder finder({empty / "mime"}, {empty / "icons"});
    EXPECT_EQ(finder.MimeTypeOf("a.txt"), "");
    EXPECT_EQ(finder.IconPathFor("a.txt", 16), "");
    EXPECT_EQ(finder.FallbackFor("a.txt"), FallbackIcon::Generic);
}

}  // namespace
