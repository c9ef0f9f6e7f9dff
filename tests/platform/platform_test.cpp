/*
 * Checks the platform layer's path, file-tree and library helpers on Linux: where the running
 * program lives, the temp folder and the owner-only unique names made in it, creating folder
 * trees, removing them without following links, and loading libraries by bare name or full path.
 * Tests that change TMPDIR or the current folder put it back before they return.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

TEST(Paths, OwnFolderHoldsTheRunningProgram) {
    const std::string self = plat::OwnExecutablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(plat::OwnFolder() + plat::FileNameOf(self), self);
    // The test binary is expected to be named platform_tests.
    EXPECT_EQ(plat::FileNameOf(self), "platform_tests");
}

TEST(Paths, TempFolderFollowsTmpdir) {
    const char* old = getenv("TMPDIR");
    const std::string saved = old ? old : "";
    // A trailing slash is added to TMPDIR, and an empty TMPDIR falls back to /tmp/.
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(plat::TempFolder(), "/var/tmp/");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(plat::TempFolder(), "/tmp/");
    // The old value is restored, or the variable unset, so later tests see the environment as it
    // was.
    if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

TEST(Paths, UniqueTempNamesAreOwnerOnlyAndDistinct) {
    // The new folder's path ends in a slash, so names can be appended directly, and the folder is
    // owner-only 0700.
    const std::string dir = plat::CreateUniqueTempFolder(plat::TempFolder());
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string a = plat::CreateUniqueTempFile(dir);
    const std::string b = plat::CreateUniqueTempFile(dir);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    // rfind with position 0 is a prefix test: each unique name starts with "vas", and the file it
    // names is empty with mode 0600.
    EXPECT_EQ(plat::FileNameOf(a).rfind("vas", 0), 0u);
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_TRUE(plat::RemoveFolderTree(dir));
    EXPECT_FALSE(plat::FolderExists(dir));
}

TEST(Files, CreateFolderTreeMakesMissingParents) {
    const ScratchFolder scratch;
    const std::string& dir = scratch.Path();
    EXPECT_TRUE(plat::CreateFolderTree(dir + "a/b/c/"));
    EXPECT_TRUE(plat::FolderExists(dir + "a/b/c"));
    // An existing tree counts as success, while a file in the way, or a path below a file, makes
    // creation fail.
    EXPECT_TRUE(plat::CreateFolderTree(dir + "a/b"));  // existing is success
    WriteFile(dir + "file", "x");
    EXPECT_FALSE(plat::CreateFolderTree(dir + "file"));      // a file is in the way
    EXPECT_FALSE(plat::CreateFolderTree(dir + "file/sub"));
}

TEST(Library, BareNameIsLookedUpBesideTheProgramNotInTheCurrentFolder) {
    // A library of that name in the current folder must not be picked up.
    const ScratchFolder dir;
    // The current folder is saved so it can be restored after moving into a scratch folder that
    // holds a fake libc.so.6, which the loader must not pick up.
    const std::string cwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    WriteFile("libc.so.6", "not a library");
    EXPECT_EQ(plat::LoadLibrary("libc.so.6"), nullptr);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST(Library, FullPathLoadsAndResolvesExports) {
    // A full path loads directly. Export yields a typed function pointer, or null for an unknown
    // name.
    plat::ScopedLibrary libc("/lib/x86_64-linux-gnu/libc.so.6");
    ASSERT_TRUE(libc.Loaded());
    auto strlenFn = libc.Export<size_t (*)(const char*)>("strlen");
    ASSERT_NE(strlenFn, nullptr);
    EXPECT_EQ(strlenFn("abc"), 3u);
    EXPECT_EQ(libc.Export<void (*)()>("no_such_export_here"), nullptr);
    plat::ScopedLibrary missing("/nonexistent/vaskorn10.dll");
    EXPECT_FALSE(missing.Loaded());
}

}  // namespace

// Both links inside the tree point outside it; the removal deletes the links and not their
// targets, so the outside file keeps its text.
TEST(Files, RemoveFolderTreeTakesEverythingBelowAndFollowsNoLink) {
    const ScratchFolder scratch;
    const std::string& dir = scratch.Path();
    ASSERT_TRUE(plat::CreateFolderTree(dir + "outside/kept/"));
    WriteFile(dir + "outside/kept/file", "outside");
    ASSERT_TRUE(plat::CreateFolderTree(dir + "tree/a/b/c/"));
    WriteFile(dir + "tree/top", "1");
    WriteFile(dir + "tree/a/b/mid", "2");
    WriteFile(dir + "tree/a/b/c/deep", "3");
    ASSERT_EQ(symlink((dir + "outside/kept").c_str(), (dir + "tree/a/to-folder").c_str()), 0);
    ASSERT_EQ(symlink((dir + "outside/kept/file").c_str(), (dir + "tree/a/b/to-file").c_str()), 0);

    EXPECT_TRUE(plat::RemoveFolderTree(dir + "tree/"));
    EXPECT_FALSE(plat::FolderExists(dir + "tree"));
    EXPECT_EQ(ReadFile(dir + "outside/kept/file"), "outside");

    // A link given as the path goes by itself; a missing path is already gone.
    ASSERT_EQ(symlink((dir + "outside").c_str(), (dir + "link").c_str()), 0);
    // Given a link as the path, only the link goes and the folder it names stays; a path that
    // never existed counts as already removed.
    EXPECT_TRUE(plat::RemoveFolderTree(dir + "link"));
    EXPECT_TRUE(plat::FolderExists(dir + "outside/kept"));
    EXPECT_TRUE(plat::RemoveFolderTree(dir + "never-was"));
}
