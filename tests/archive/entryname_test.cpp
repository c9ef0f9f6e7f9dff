// Entry names: the one safety check every extraction path goes through, and the parts
// readers derive from a name.
#include <gtest/gtest.h>

#include "archive/entryname.h"
#include "hostile_names.h"
#include "archive/sefileinfo.h"

namespace {

TEST(IsSafeEntryName, RefusesEveryHostileName) {
    for (const EntryNameCase& c : kHostileEntryNames) {
        EXPECT_FALSE(IsSafeEntryName(std::string(c.name))) << c.why;
    }
}

TEST(IsSafeEntryName, AcceptsEveryGoodName) {
    for (const EntryNameCase& c : kGoodEntryNames) {
        EXPECT_TRUE(IsSafeEntryName(std::string(c.name))) << c.why;
    }
}

TEST(IsSafeEntryName, DecisionsAtTheEdges) {
    const struct { const char* name; bool safe; const char* why; } cases[] = {
        {"a\\b.txt", true, "a folder part without its leading backslash stays inside the destination"},
        {"\\a\\b\\c\\d\\e.txt", true, "deep folder part"},
        {"x:y", false, "letter and colon read as a drive"},
        {"1:y", true, "digit and colon is no drive"},
        {"\\docs\\..x\\y", true, "a component that only starts with dots"},
        {"\\docs\\. \\y", false, "dot and space"},
        {"a.txt\\", false, "trailing backslash: empty file part"},
        {"\\docs\\2000\\", false, "folder part only"},
    };
    // A name is safe only if it has a file part after its last backslash and no component could
    // leave the destination. A leading letter and colon counts as a drive, while a leading digit
    // and colon does not, and a component is refused for dot and space but not for merely starting
    // with dots.
    for (const auto& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.why;
    // One backslash, 993 letters, another backslash and "x.txt" make a 1000-character name, and a
    // name of that length is still accepted.
    EXPECT_TRUE(IsSafeEntryName("\\" + std::string(993, 'd') + "\\x.txt"));
}

// The folder part runs up to and including the last backslash, and the file name is whatever
// follows it. A name without a backslash has an empty folder part, and a name ending in a
// backslash has an empty file name.
TEST(SplitEntryName, AtTheLastBackslash) {
    const struct { const char* name; const char* folder; const char* file; } cases[] = {
        {"a.txt", "", "a.txt"},
        {"\\docs\\2000\\report.doc.gz.~en", "\\docs\\2000\\", "report.doc.gz.~en"},
        {"\\docs\\x.txt", "\\docs\\", "x.txt"},
        {"a\\b", "a\\", "b"},
        {"\\docs\\", "\\docs\\", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const EntryNameParts parts = SplitEntryName(c.name);
        EXPECT_EQ(parts.folderPart, c.folder) << c.name;
        EXPECT_EQ(parts.fileName, c.file) << c.name;
    }
}

// The leading backslash is dropped and each remaining backslash becomes '/'. For example,
// "\docs\2000\" gives "docs/2000/", and a lone backslash gives "".
TEST(FolderPartToRelativePath, UsesThisSystemsSeparators) {
    const struct { const char* folderPart; const char* relative; } cases[] = {
        {"\\docs\\2000\\", "docs/2000/"},
        {"\\docs\\", "docs/"},
        {"", ""},
        {"a\\", "a/"},
        {"\\", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderPartToRelativePath(c.folderPart), c.relative) << c.folderPart;
}

// Suffixes are cut by length from the end of the file name: three characters when compressed and
// four when encrypted. So "abcdefgh" with both loses 7 and shows "a", while the 5-character
// "abcde" and the 2-character "ab" show "". The folder part is never shown.
TEST(DisplayName, DropsTheSuffixesTheFlagsAnnounce) {
    const struct { const char* name; uint32_t flags; const char* shown; } cases[] = {
        {"report.doc.gz.~en", FLAG_COMPRESSED | FLAG_3DES, "report.doc"},
        {"\\docs\\2000\\report.doc.gz.~en", FLAG_COMPRESSED | FLAG_DES, "report.doc"},
        {"report.doc.gz", FLAG_COMPRESSED, "report.doc"},
        {"report.doc.~en", FLAG_DESX, "report.doc"},
        {"report.doc.~en", FLAG_2DES | FLAG_DELETE_ORIGINAL, "report.doc"},
        {"report.doc", 0, "report.doc"},
        {"report.doc", FLAG_DELETE_ORIGINAL, "report.doc"},
        {"ab", FLAG_COMPRESSED | FLAG_DES, ""},  // shorter than its suffixes
        {"abcde", FLAG_COMPRESSED | FLAG_DES, ""},
        {"abcdefgh", FLAG_COMPRESSED | FLAG_DES, "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayName(c.name, c.flags), c.shown) << c.name;
}

// Each algorithm bit maps to its own code: 2 for DES, 4 for DESX, 8 for 2DES and 6 for 3DES, with
// 0 when there is none. An entry is stored plain only when neither compression nor any algorithm
// bit is set, so a delete-original bit alone still counts as plain.
TEST(EntryFlags, GiveTheWorkingNameAndTheDecryptingCode) {
    const struct { uint32_t flags; const char* name; const char* working; int code; bool plain; } cases[] = {
        {FLAG_COMPRESSED | FLAG_3DES, "\\d\\r.doc.gz.~en", "\\d\\r.doc", 6, false},
        {FLAG_DES, "r.doc.~en", "r.doc", 2, false},
        {FLAG_DESX, "r.doc.~en", "r.doc", 4, false},
        {FLAG_2DES, "r.doc.~en", "r.doc", 8, false},
        {FLAG_COMPRESSED, "r.doc.gz", "r.doc", 0, false},
        {FLAG_DELETE_ORIGINAL, "r.doc", "r.doc", 0, true},
        // Several algorithm bits: the first in the order 0x01, 0x08, 0x04, 0x02 decides.
        {FLAG_DESX | FLAG_2DES, "r.~en", "r", 8, false},
        {FLAG_DESX | FLAG_3DES, "r.~en", "r", 6, false},
        {FLAG_DES | FLAG_3DES, "r.~en", "r", 2, false},
        {FLAG_COMPRESSED | FLAG_DES, "ab", "", 2, false},  // shorter than its suffixes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameWithoutSuffixes(c.name, c.flags), c.working) << c.name;
        EXPECT_EQ(DecryptionCodeOf(c.flags), c.code) << c.flags;
        EXPECT_EQ(IsStoredPlain(c.flags), c.plain) << c.flags;
    }
}

// The folder part is shown without its first and last backslash, and a name with no folder part
// shows "".
TEST(DisplayFolder, WithoutFirstAndLastBackslash) {
    const struct { const char* name; const char* shown; } cases[] = {
        {"\\docs\\2000\\x.txt", "docs\\2000"},
        {"\\docs\\x.txt", "docs"},
        {"x.txt", ""},
        {"a\\x.txt", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayFolder(c.name), c.shown) << c.name;
}

}  // namespace
