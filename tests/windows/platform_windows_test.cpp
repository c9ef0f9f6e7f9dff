// The platform layer's Windows implementation, run under wine64: UTF-8 paths (non-ASCII
// included) through the wide calls, file identity by volume and file index, whole-file
// locks, replacing renames, folder trees without following links, the profile under
// %APPDATA%, locked secret pages, and a library loaded and freed many times. (Ctrl-C:
// interrupt_probe.cpp.)
#include <gtest/gtest.h>

#include <windows.h>
#undef LoadLibrary
#undef ReplaceFile

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/fileidentity.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/hardening.h"
#include "platform/library.h"
#include "platform/openfile.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/systemreason.h"
#include "platform/text.h"
#include "platform/widetext.h"
#include "../platform/platform_scratch.h"
#include "vaskorn10/engine_api.h"

namespace {

// Mixes plain ASCII letters with multi-byte UTF-8 sequences; the tests put it into file and folder
// names so that each path has to cross the UTF-8 to wide conversion.
const std::string kNonAscii =
    "\xc3\x9c"
    "n"
    "\xc3\xaf"
    "c"
    "\xc3\xb8"
    "d"
    "\xc3\xa9"
    "-\xe2\x82\xac-\xe6\x97\xa5";

// Scratch tests get root_, Write and Read from PlatformScratchTest; Write returns the full path of
// the file it wrote under root_.
class WindowsPlatform : public PlatformScratchTest {
protected:
    // Opens a read-write handle, creating the file if it is absent. The handle shares reading and
    // writing, so two descriptors on one file can be held at once. It is then handed to a C
    // runtime descriptor, and closing that descriptor with _close also closes the handle. Returns
    // -1 when either step fails.
    int OpenDescriptor(const std::string& path) {
        const HANDLE file = CreateFileW(plat::WideOf(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return -1;
        return _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    }
};

TEST_F(WindowsPlatform, TextConvertsBothWaysAndRefusesBrokenUtf8) {
    // A full round trip must give back exactly the same bytes.
    EXPECT_EQ(plat::Utf8Of(plat::WideOf(kNonAscii)), kNonAscii);
    EXPECT_EQ(plat::WideOf("\xc3\x9c"), std::wstring(L"\u00dc"));
    EXPECT_EQ(plat::WideOf("caf\xe9"), std::wstring());  // cp1252, not UTF-8
}

TEST_F(WindowsPlatform, PathsNameTheProgramAndMakeUniqueNamesInNonAsciiFolders) {
    EXPECT_TRUE(plat::EndsWith(plat::OwnExecutablePath(), "\\platform-windows-tests.exe")) << plat::OwnExecutablePath();
    // OwnFolder keeps its trailing separator, so the file name is joined to it directly.
    EXPECT_EQ(plat::OwnFolder() + "platform-windows-tests.exe", plat::OwnExecutablePath());
    EXPECT_TRUE(plat::FolderExists(plat::TempFolder())) << plat::TempFolder();
    // Ends in a backslash, so names can be appended directly.
    EXPECT_EQ(plat::TempFolder().back(), '\\');

    const std::string folder = root_ + kNonAscii;
    // Forward and back slashes mix freely and a trailing separator is accepted; every missing
    // level is created.
    ASSERT_TRUE(plat::CreateFolderTree(folder + "\\a/b\\"));
    EXPECT_TRUE(plat::FolderExists(folder + "/a/b"));
    // Two calls with the same prefix must give different names, and each call creates the file
    // empty rather than only naming it.
    const std::string first = plat::CreateUniqueTempFile(folder, "t");
    const std::string second = plat::CreateUniqueTempFile(folder, "t");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(plat::FileExists(first));
    EXPECT_EQ(plat::FileSize(first), 0);
    const std::string sub = plat::CreateUniqueTempFolder(folder, "d");
    EXPECT_TRUE(plat::FolderExists(sub));
    // Splitting goes by the last separator of either kind; the folder part keeps that separator.
    EXPECT_EQ(plat::FileNameOf("C:\\x/y\\z.txt"), "z.txt");
    EXPECT_EQ(plat::FolderOf("C:\\x/y\\z.txt"), "C:\\x/y\\");
}

TEST_F(WindowsPlatform, ReplaceFileReplacesAnExistingTargetAndRemoveFileRemoves) {
    const std::string from = Write(kNonAscii + ".new", "new");
    const std::string to = Write(kNonAscii + ".txt", "old");
    // The target already exists, so the rename must overwrite it; afterwards the source name is
    // gone.
    ASSERT_TRUE(plat::ReplaceFile(from, to));
    EXPECT_EQ(Read(to), "new");
    EXPECT_FALSE(plat::FileExists(from));
    EXPECT_EQ(plat::FileSize(to), 3);
    EXPECT_TRUE(plat::RemoveFile(to.c_str()));
    EXPECT_FALSE(plat::FileExists(to));
    // Removing a file that is not there reports failure, unlike RemoveFolderTree on a missing
    // folder.
    EXPECT_FALSE(plat::RemoveFile(to.c_str()));
}

TEST_F(WindowsPlatform, RemoveFolderTreeRemovesNestedTreesAndMissingIsSuccess) {
    const std::string tree = root_ + "tree\\";
    ASSERT_TRUE(plat::CreateFolderTree(tree + "deep\\" + kNonAscii));
    Write("tree\\deep\\file.txt", "x");
    Write("tree\\deep\\" + kNonAscii + "\\" + kNonAscii, "y");
    const std::string readOnly = Write("tree\\read-only", "z");
    // A read-only file inside the tree must not stop the removal.
    ASSERT_TRUE(SetFileAttributesW(plat::WideOf(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(plat::RemoveFolderTree(tree));
    EXPECT_FALSE(plat::FolderExists(tree));
    EXPECT_TRUE(plat::RemoveFolderTree(root_ + "never-there"));
}

TEST_F(WindowsPlatform, RemoveFolderTreeRemovesALinkNeverWhatItLeadsTo) {
    const std::string outside = plat::CreateUniqueTempFolder(plat::TempFolder(), "wpo");
    ASSERT_FALSE(outside.empty());
    const std::string kept = outside + "kept.txt";
    std::FILE* file = plat::OpenFile(kept.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const std::string tree = root_ + "tree\\";
    ASSERT_TRUE(plat::CreateFolderTree(tree));
    // The result is ignored; whether the link really leads to the outside folder is checked
    // through it on the next line.
    CreateSymbolicLinkW(plat::WideOf(tree + "link").c_str(), plat::WideOf(outside).c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (!plat::FileExists(tree + "link\\kept.txt")) {
        // Cleaned up here because skipping leaves the test before the final removal.
        plat::RemoveFolderTree(outside);
        GTEST_SKIP() << "no folder link that leads anywhere can be made here (wine 8 makes none)";
    }
    // Removing the tree takes the link away but must leave the file it leads to.
    EXPECT_TRUE(plat::RemoveFolderTree(tree));
    EXPECT_FALSE(plat::FolderExists(tree));
    EXPECT_TRUE(plat::FileExists(kept));
    EXPECT_TRUE(plat::RemoveFolderTree(outside));
}

TEST_F(WindowsPlatform, IdentityIsVolumeAndFileIndexAndFollowsChanges) {
    const std::string path = Write(kNonAscii, "12345");
    const std::string other = Write("other", "12345");
    const plat::FileIdentity identity = plat::IdentityOfPath(path);
    ASSERT_TRUE(identity.Known());
    EXPECT_EQ(identity.size, 5);
    // A path with a '.' component names the same file, so identity must not depend on how the path
    // is spelled.
    EXPECT_EQ(plat::IdentityOfPath(root_ + "." + "\\" + kNonAscii), identity);
    // Two files on one volume share the device value and differ only in file index.
    EXPECT_NE(plat::IdentityOfPath(other).inode, identity.inode);
    EXPECT_EQ(plat::IdentityOfPath(other).device, identity.device);
    const int fd = OpenDescriptor(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(plat::IdentityOfDescriptor(fd), identity);
    _close(fd);
    // Written again: same file index, other size and time.
    Write(kNonAscii, "123456");
    const plat::FileIdentity rewritten = plat::IdentityOfPath(path);
    EXPECT_EQ(rewritten.inode, identity.inode);
    EXPECT_NE(rewritten, identity);
    EXPECT_FALSE(plat::IdentityOfPath(root_).Known());  // a folder
    EXPECT_FALSE(plat::IdentityOfPath(root_ + "missing").Known());
    // Modification time in nanoseconds since 1970: within a day of now.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // One day is 86400 seconds times 10^9, about 8.6e13 nanoseconds, well inside int64_t.
    EXPECT_LT(std::llabs(now - rewritten.modifiedNs), 86400LL * 1000000000LL);
}

TEST_F(WindowsPlatform, AWholeFileLockExcludesAnotherHandleUntilUnlocked) {
    const std::string path = root_ + kNonAscii + ".lock";
    // Two separate descriptors on one file, so the lock is tested between handles within this one
    // process.
    const int first = OpenDescriptor(path);
    const int second = OpenDescriptor(path);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(plat::LockWholeFile(first, false));
    // The lock belongs to a handle, not to the process: a second handle of the same process is
    // refused.
    EXPECT_FALSE(plat::LockWholeFile(second, false));
    plat::UnlockWholeFile(first);
    EXPECT_TRUE(plat::LockWholeFile(second, true));
    EXPECT_FALSE(plat::LockWholeFile(first, false));
    _close(second);  // closing gives the lock up
    EXPECT_TRUE(plat::LockWholeFile(first, false));
    _close(first);
}

TEST_F(WindowsPlatform, TheProfileLivesUnderAppDataAndKeepsUtf8Values) {
    const std::string appData = root_ + kNonAscii + "\\Roaming";
    // APPDATA is changed only for this process, so PathFor builds the profile path inside the
    // scratch folder.
    ASSERT_EQ(_wputenv_s(L"APPDATA", plat::WideOf(appData).c_str()), 0);
    const std::string path = plat::Profile::PathFor("Halbrin10");
    // The path is APPDATA, a backslash, the given name and .ini.
    EXPECT_EQ(path, appData + "\\Halbrin10.ini");
    plat::Profile profile(path);
    ASSERT_TRUE(profile.SetString("Settings", "LastFolder", "C:\\" + kNonAscii));
    ASSERT_TRUE(profile.SetInt("Settings", "Count", -7));
    // A fresh Profile reads the file back; section and key names match whatever their case.
    EXPECT_EQ(plat::Profile(path).GetString("settings", "lastfolder"), "C:\\" + kNonAscii);
    EXPECT_EQ(plat::Profile(path).GetInt("Settings", "Count", 0), -7);
    // Count comes first in the file though it was set second, and values are stored as raw UTF-8
    // bytes with plain newlines.
    EXPECT_EQ(Read(path), "[Settings]\nCount=-7\nLastFolder=C:\\" + kNonAscii + "\n");
    EXPECT_TRUE(plat::EndsWith(plat::Profile::ForThisProgram().Path(), "\\platform-windows-tests.ini"));
}

TEST_F(WindowsPlatform, SecretPagesAreZeroedWritableMemory) {
    plat::HardenProcess();
    // 10000 bytes is not a multiple of 4096, yet Size reports exactly the count asked for.
    plat::SecretPages pages(10000);
    ASSERT_NE(pages.Data(), nullptr);
    EXPECT_EQ(pages.Size(), 10000u);
    unsigned char* bytes = static_cast<unsigned char*>(pages.Data());
    for (size_t i = 0; i < pages.Size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
    bytes[0] = 1;
    bytes[9999] = 2;
    EXPECT_EQ(bytes[0] + bytes[9999], 3);
    // SystemReason also gives text for a C errno value.
    EXPECT_FALSE(plat::SystemReason(ENOENT).empty());
}

TEST_F(WindowsPlatform, TheEngineLoadsAndFreesThousandsOfTimes) {
    // A static libgcrypt takes a thread-local slot per load; the engine stays loaded instead.
    const std::string engine = std::string(SEALVANE_WINDOWS_BIN_DIR) + "/vaskorn10.dll";
    for (int round = 0; round < 2000; ++round) {
        // Each round opens and drops its own ScopedLibrary and calls an export, 2000 times over.
        plat::ScopedLibrary library(engine);
        ASSERT_TRUE(library.Loaded()) << round;
        const auto digestPWD = library.Export<DigestPWDFn>("digestPWD");
        ASSERT_NE(digestPWD, nullptr);
        unsigned char key[32];
        unsigned char fingerprint[16];
        // A zero result shows the export is callable after every reload, not only the first.
        ASSERT_EQ(digestPWD("x", key, fingerprint), 0);
    }
    // Loading gives nullptr both for a missing file and for a made-up name under
    // kMemoryLibraryFolder.
    EXPECT_EQ(plat::LoadLibrary(root_ + "missing.dll"), nullptr);
    EXPECT_EQ(plat::LoadLibrary(std::string(plat::kMemoryLibraryFolder) + "x"), nullptr);
}

}  // namespace
