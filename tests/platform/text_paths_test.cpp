// The tree's one splitter of paths and its tests on the ends of a text.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/text.h"

namespace {

struct SplitCase {
    const char* path;
    const char* folder;
    const char* name;
};

TEST(SplitPath, CutsAfterTheLastSeparator) {
    const SplitCase cases[] = {
        {"/home/u/a.txt", "/home/u/", "a.txt"},
        {"a.txt", "", "a.txt"},
        {"/a.txt", "/", "a.txt"},
        {"dir/", "dir/", ""},
        {"", "", ""},
        {"a/b.c/d", "a/b.c/", "d"},
        {"x\\y.txt", "", "x\\y.txt"},  // an entry name's separator is no folder separator here
    };
    for (const SplitCase& c : cases) {
        const plat::PathParts parts = plat::SplitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(plat::FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(plat::FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(parts.folder + parts.name, c.path) << c.path;
    }
}

struct EndsCase {
    const char* text;
    const char* part;
    bool starts;
    bool ends;
};

TEST(TextEnds, StartsWithAndEndsWith) {
    const EndsCase cases[] = {
        {"archive.enc", "archive", true, false},
        {"archive.enc", ".enc", false, true},
        {"archive.enc", "archive.enc", true, true},
        {".enc", "archive.enc", false, false},  // longer than the text
        {"abc", "", true, true},
        {"", "", true, true},
        {"", "a", false, false},
        {"abcabc", "bc", false, true},
        {"Archive.ENC", ".enc", false, false},  // case counts
    };
    for (const EndsCase& c : cases) {
        EXPECT_EQ(plat::StartsWith(c.text, c.part), c.starts) << c.text << " / " << c.part;
        EXPECT_EQ(plat::EndsWith(c.text, c.part), c.ends) << c.text << " / " << c.part;
    }
    // Texts with a zero byte inside are compared whole.
    const std::string zero("ab\0cd", 5);
    EXPECT_TRUE(plat::EndsWith(zero, std::string("\0cd", 3)));
    EXPECT_FALSE(plat::StartsWith(zero, std::string("ab\0x", 4)));
}

}  // namespace
