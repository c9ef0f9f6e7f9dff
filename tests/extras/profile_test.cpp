/*
 * Tests plat::Profile, an INI-style settings store. The tests cover where its file path comes from
 * XDG_CONFIG_HOME and HOME, and that values written through one Profile are read back by a fresh
 * Profile on the same file, with section and key names matched regardless of letter case. They
 * also check that text a line cannot hold is refused, that damaged files read as defaults and are
 * rewritten by the next write, and that failed or pathless writes leave the disk as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/profile.h"
#include "scoped_env.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

// Only an absolute XDG_CONFIG_HOME is used; a trailing slash must not produce a double slash, and
// with neither variable set the path comes out empty.
TEST(ProfilePath, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/cfg/home", "/home/a", "/cfg/home/Halbrin10.ini"},
        {"/cfg/home/", "/home/a", "/cfg/home/Halbrin10.ini"},
        {nullptr, "/home/a", "/home/a/.config/Halbrin10.ini"},
        {"", "/home/a", "/home/a/.config/Halbrin10.ini"},
        {"relative/cfg", "/home/a", "/home/a/.config/Halbrin10.ini"},  // relative: ignored
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Both guards restore the variables at the end of each iteration, so no case sees the
        // values of the one before; a null pointer unsets the variable.
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(plat::Profile::PathFor("Halbrin10"), c.expected)
            << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(Profile, ValuesSurviveAndNamesIgnoreLetterCase) {
    ScratchFolder scratch;
    // The configuration folder does not exist yet: the first write makes it, owner-only.
    plat::Profile profile(scratch / "config/Halbrin10.ini");
    // Nothing has been written yet and the file does not exist, so each getter returns its default
    // argument.
    EXPECT_EQ(profile.GetInt("Tip", "FilePos", 7), 7);
    EXPECT_EQ(profile.GetString("Tip", "TimeStamp", "none"), "none");

    ASSERT_TRUE(profile.SetInt("Tip", "FilePos", 1234));
    ASSERT_TRUE(profile.SetString("Tip", "TimeStamp", "Tue Dec 15 21:46:24 2026"));
    ASSERT_TRUE(profile.SetInt("Other", "StartUp", -3));
    // This must replace the stored FilePos rather than add a second key: the file text checked
    // below holds FilePos=99 once and keeps the first spelling of the names.
    ASSERT_TRUE(profile.SetInt("tip", "filepos", 99));  // the same value, other case

    // A second Profile on the same path can only know what reached the disk, so these reads prove
    // the values were stored and not just held in memory.
    plat::Profile again(scratch / "config/Halbrin10.ini");
    EXPECT_EQ(again.GetInt("TIP", "FILEPOS", 0), 99);
    EXPECT_EQ(again.GetString("Tip", "TimeStamp"), "Tue Dec 15 21:46:24 2026");
    EXPECT_EQ(again.GetInt("Other", "StartUp", 0), -3);
    EXPECT_EQ(again.GetInt("Tip", "StartUp", 5), 5);

    // The expected text also fixes the layout: [Other] comes before [Tip] although it was written
    // later, and a blank line separates the sections.
    EXPECT_EQ(ReadFile(scratch / "config/Halbrin10.ini"),
              "[Other]\nStartUp=-3\n\n[Tip]\nFilePos=99\nTimeStamp=Tue Dec 15 21:46:24 2026\n");
    struct stat st;
    ASSERT_EQ(stat((scratch / "config").c_str(), &st), 0);
    // Only the permission bits are compared; 0700 means the folder made by the first write is open
    // to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Written through a temporary file: nothing else is left in the folder.
    EXPECT_EQ(SnapshotTree(scratch / "config").size(), 1u);
}

TEST(Profile, RefusesWhatALineCannotHold) {
    ScratchFolder scratch;
    plat::Profile profile(scratch / "p.ini");
    // Each refused piece would break the line format: a newline would end the line early, '='
    // would split the key, ']' would close the section name early, and an empty key names nothing.
    EXPECT_FALSE(profile.SetString("Tip", "TimeStamp", "two\nlines"));
    EXPECT_FALSE(profile.SetString("Tip", "Key=Value", "x"));
    EXPECT_FALSE(profile.SetString("Ti]p", "Key", "x"));
    EXPECT_FALSE(profile.SetString("Tip", "", "x"));
    // A refused write creates nothing at all, not even an empty file.
    EXPECT_FALSE(PathExists(scratch / "p.ini"));
}

TEST(Profile, DamagedFilesGiveDefaultsAndAreRepairedByTheNextWrite) {
    // Bytes that are not text, with a [Tip] section after a NUL; sizeof minus one keeps the
    // embedded NUL in the string and drops only the terminator, and the expected -1 shows such a
    // file gives defaults.
    static const char kBinary[] = "\x7f" "ELF\0\x01\x02[Tip]\nFilePos=5\n";
    struct Case {
        const char* what;
        std::string text;
        int filePos;       // what GetInt("Tip", "FilePos", -1) gives
        std::string stamp;  // what GetString("Tip", "TimeStamp", "-") gives
    };
    // The reader keeps what parses before the damage: "cut in half" still gives FilePos 12,
    // "12abc" is rejected while TimeStamp=x is kept, a value beyond int range gives the default,
    // and " FilePos = 42 " with CR LF gives 42.
    const Case cases[] = {
        {"empty", "", -1, "-"},
        {"binary", std::string(kBinary, sizeof kBinary - 1), -1, "-"},
        {"cut in half", "[Tip]\nFilePos=12\nTimeSt", 12, "-"},
        {"no section", "FilePos=12\nTimeStamp=x\n", -1, "-"},
        {"not a number", "[Tip]\nFilePos=12abc\nTimeStamp=x\n", -1, "x"},
        {"too large", "[Tip]\nFilePos=99999999999999\n", -1, "-"},
        {"unclosed section", "[Tip\nFilePos=3\n", -1, "-"},
        {"spaces and CR LF", "  [ Tip ]  \r\n FilePos = 42 \r\n", 42, "-"},
        {"comments", "; note\n[Tip]\n# other\nFilePos=8\n", 8, "-"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        const std::string path = scratch / "p.ini";
        ASSERT_TRUE(WriteFile(path, c.text));
        plat::Profile profile(path);
        EXPECT_EQ(profile.GetInt("Tip", "FilePos", -1), c.filePos) << c.what;
        EXPECT_EQ(profile.GetString("Tip", "TimeStamp", "-"), c.stamp) << c.what;

        // The write rewrites the file from what was read, so the new key becomes readable and any
        // value that parsed before, such as FilePos 12, survives the repair.
        ASSERT_TRUE(profile.SetInt("Tip", "StartUp", 1)) << c.what;
        EXPECT_EQ(profile.GetInt("Tip", "StartUp", 0), 1) << c.what;
        EXPECT_EQ(profile.GetInt("Tip", "FilePos", -1), c.filePos) << c.what;
    }
}

TEST(Profile, AFailedWriteLeavesTheOldFile) {
    ScratchFolder scratch;
    const std::string path = scratch / "p.ini";
    plat::Profile profile(path);
    ASSERT_TRUE(profile.SetInt("Tip", "FilePos", 10));
    // A folder where the file should be cannot be replaced by a rename.
    plat::Profile blocked(scratch / "blocked.ini");
    // The folder is made after the Profile object exists, so the failure comes from the write,
    // which cannot rename its file over a folder that holds something.
    std::filesystem::create_directories(scratch / "blocked.ini/inside");
    EXPECT_FALSE(blocked.SetInt("Tip", "FilePos", 1));
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "blocked.ini/inside"));
    // No temporary file is left behind, and the good profile is untouched.
    EXPECT_EQ(SnapshotTree(scratch.Path()).size(), 3u);
    EXPECT_EQ(profile.GetInt("Tip", "FilePos", 0), 10);
}

TEST(Profile, NoPathMeansDefaultsAndNoWrites) {
    // An empty path, as PathFor gives when neither variable is set, makes every read return its
    // default and every write fail.
    plat::Profile profile("");
    EXPECT_EQ(profile.GetInt("Tip", "StartUp", 4), 4);
    EXPECT_FALSE(profile.SetInt("Tip", "StartUp", 1));
}

}  // namespace
