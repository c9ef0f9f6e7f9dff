// The Windows platform functions the core's safety rests on, run under wine64: held
// folders and pinned files keep their names, destroying goes through one handle, entry
// kinds and listings, waiting for input, the processor count and owner-only access.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#undef ReplaceFile

#include <cerrno>
#include <cstdio>
#include <io.h>
#include <string>

#include "platform/destroyfile.h"
#include "platform/fileidentity.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/heldfolder.h"
#include "platform/openfile.h"
#include "platform/paths.h"
#include "platform/privateaccess.h"
#include "platform/processors.h"
#include "platform/text.h"
#include "platform/widetext.h"
#include "../platform/platform_scratch.h"

namespace {

// "Ördner-€".
const std::string kFolderName = "\xc3\x96rdner-\xe2\x82\xac";

// Only wine exports wine_get_version from ntdll.
bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

class HeldFiles : public PlatformScratchTest {
protected:
    // A replacing move through the wide API, so non-ASCII names and renames onto an existing name
    // are both tried. It returns false when a held or pinned name blocks the move.
    static bool Move(const std::string& from, const std::string& to) {
        return MoveFileExW(plat::WideOf(from).c_str(), plat::WideOf(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    }
};

TEST_F(HeldFiles, AHeldFolderCannotBeRenamedAndKnowsItsPath) {
    const std::string folder = root_ + kFolderName;
    ASSERT_TRUE(plat::CreateFolderTree(folder));
    // While the descriptor is open, the folder cannot be renamed. PathOfHeldFolder reports the
    // path with a trailing backslash.
    const int held = plat::HoldFolder(folder, false);
    ASSERT_GE(held, 0) << errno;
    const std::string path = plat::PathOfHeldFolder(held);
    EXPECT_TRUE(plat::EndsWith(path, kFolderName + "\\")) << path;
    EXPECT_TRUE(plat::FolderExists(path));
    EXPECT_FALSE(Move(folder, root_ + "renamed"));
    // Closing the descriptor releases the folder, and the same move then succeeds.
    _close(held);
    EXPECT_TRUE(Move(folder, root_ + "renamed"));

    errno = 0;
    // A file is refused with ENOTDIR and a missing path with ENOENT, each returning -1.
    EXPECT_EQ(plat::HoldFolder(Write("file", "x"), false), -1);
    EXPECT_EQ(errno, ENOTDIR);
    errno = 0;
    EXPECT_EQ(plat::HoldFolder(root_ + "missing", true), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(plat::FinalPathOf(root_ + "file"), root_ + "file");  // no link: the path itself
}

TEST_F(HeldFiles, APinnedFileKeepsItsNameAndStaysReadable) {
    const std::string archive = Write("archive.enc", "archive");
    const std::string other = Write("other.enc", "other");
    const int pinned = plat::OpenPinned(archive);
    ASSERT_GE(pinned, 0) << errno;
    EXPECT_EQ(plat::PinnedPath(pinned, archive), archive);
    // The pin blocks both directions: nothing can be renamed onto the archive, and the archive
    // cannot be moved away.
    EXPECT_FALSE(Move(other, archive));  // nothing renamed over it
    EXPECT_FALSE(Move(archive, root_ + "moved.enc"));
    std::FILE* reader = plat::OpenFile(archive.c_str(), "rb");
    ASSERT_NE(reader, nullptr);  // other readers still read it
    char bytes[7];
    // All 7 bytes of "archive" are read through a second, ordinary open.
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, reader), sizeof bytes);
    std::fclose(reader);
    EXPECT_TRUE(plat::CloseFile(pinned));
    EXPECT_TRUE(Move(other, archive));
}

TEST_F(HeldFiles, DestroyingTakesOnlyTheFileThatWasRead) {
    struct Case {
        const char* what;
        plat::DestroyOutcome expected;
        bool stillThere;
    };
    // Each identity is taken before anything changes, and each case below compares a path with the
    // identity recorded for it.
    const std::string original = Write("original", std::string(100000, 'o'));
    const plat::FileIdentity read = plat::IdentityOfPath(original);
    ASSERT_TRUE(read.Known());
    const std::string changed = Write("changed", "before");
    const plat::FileIdentity readChanged = plat::IdentityOfPath(changed);
    Sleep(20);
    // Rewritten after its identity was taken, so destroying it must report Changed and leave it in
    // place.
    Write("changed", "after, and longer");
    const std::string linked = Write("linked", "shared data");
    // A second hard link to the same data: destroying through one name removes that name only.
    ASSERT_TRUE(CreateHardLinkW(plat::WideOf(root_ + "second-name").c_str(), plat::WideOf(linked).c_str(), nullptr));
    const plat::FileIdentity readLinked = plat::IdentityOfPath(linked);
    ASSERT_TRUE(plat::CreateFolderTree(root_ + "folder"));

    const struct {
        std::string path;
        plat::FileIdentity identity;
        Case expect;
    } cases[] = {
        {original, read, {"original", plat::DestroyOutcome::Destroyed, false}},
        {changed, readChanged, {"changed", plat::DestroyOutcome::Changed, true}},
        {linked, readLinked, {"linked", plat::DestroyOutcome::OtherLinksRemain, false}},
        {root_ + "folder", read, {"folder", plat::DestroyOutcome::NotRegularFile, true}},
        {root_ + "missing", read, {"missing", plat::DestroyOutcome::Missing, false}},
    };
    for (const auto& c : cases) {
        const plat::DestroyResult result = plat::DestroyFileByIdentity(c.path, c.identity);
        EXPECT_EQ(result.outcome, c.expect.expected) << c.expect.what << " error " << result.error;
        EXPECT_EQ(plat::KindOf(c.path, false) != plat::EntryKind::Missing, c.expect.stillThere) << c.expect.what;
    }
    // "shared data" is 11 bytes, still readable through the remaining link.
    EXPECT_EQ(plat::FileSize(root_ + "second-name"), 11);  // the other name keeps the data
}

TEST_F(HeldFiles, KindsAndListingsNeverFollowAndSayWhyTheyFailed) {
    Write("file", "x");
    ASSERT_TRUE(plat::CreateFolderTree(root_ + kFolderName));
    EXPECT_EQ(plat::KindOf(root_ + "file", false), plat::EntryKind::File);
    EXPECT_EQ(plat::KindOf(root_ + kFolderName, true), plat::EntryKind::Folder);
    EXPECT_EQ(plat::KindOf(root_ + "missing", true), plat::EntryKind::Missing);
    int error = -1;
    auto entries = plat::FolderEntries(root_, &error);
    EXPECT_EQ(error, 0);
    // Only the file and the folder are listed. Their order is not fixed, so the swap puts "file"
    // first.
    ASSERT_EQ(entries.size(), 2u);
    if (entries[0].name != "file") std::swap(entries[0], entries[1]);
    EXPECT_EQ(entries[0].name, "file");
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, kFolderName);
    EXPECT_TRUE(entries[1].isFolder);
    // A failed listing returns nothing and stores the errno value in the out parameter.
    EXPECT_TRUE(plat::FolderEntries(root_ + "missing", &error).empty());
    EXPECT_EQ(error, ENOENT);
}

TEST_F(HeldFiles, InputIsWaitedForOnPipesAndAlwaysThereInFiles) {
    const int file = plat::OpenForReading(Write("phrase", "secret\n"));
    ASSERT_GE(file, 0);
    // A regular file reports input at once, even with a zero timeout.
    EXPECT_EQ(plat::WaitForInput(file, 0), 1);
    plat::CloseFile(file);

    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    // Wraps the pipe's read handle in a C runtime descriptor, so _close on it also closes that
    // handle. The write end is closed on its own.
    const int pipe = _open_osfhandle(reinterpret_cast<intptr_t>(readEnd), 0);
    ASSERT_GE(pipe, 0);
    // With nothing written, the wait returns 0 after 50 ms; after one byte, it returns 1.
    EXPECT_EQ(plat::WaitForInput(pipe, 50), 0);  // nothing written yet
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writeEnd, "x", 1, &written, nullptr));
    EXPECT_EQ(plat::WaitForInput(pipe, 50), 1);
    CloseHandle(writeEnd);
    _close(pipe);
}

TEST_F(HeldFiles, ProcessorsAreCountedAndOwnerOnlyAccessIsInherited) {
    EXPECT_GE(plat::UsableProcessorCount(), 1);
    EXPECT_TRUE(plat::MakeOwnerOnly(Write("file", "x")));
    // Returns false for a path that does not exist.
    EXPECT_FALSE(plat::MakeOwnerOnly(root_ + "missing"));
    const std::string folder = root_ + "private";
    ASSERT_TRUE(plat::CreateFolderTree(folder));
    ASSERT_TRUE(plat::GiveOwnerOnlyDefaultAccess(folder));
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring wide = plat::WideOf(folder);
    // The call allocates the descriptor that list points into, and LocalFree releases it on both
    // paths below.
    ASSERT_EQ(GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                    nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(list, nullptr);
    if (RunningUnderWine()) {
        // wine answers with a list made from the file's POSIX mode, whatever was set.
        LocalFree(descriptor);
        GTEST_SKIP() << "wine keeps no access list set on a file";
    }
    // Exactly one entry, allowing access and inherited by both files and subfolders.
    EXPECT_EQ(list->AceCount, 1);  // the user's entry, nothing inherited from above
    ACCESS_ALLOWED_ACE* entry = nullptr;
    ASSERT_TRUE(GetAce(list, 0, reinterpret_cast<void**>(&entry)));
    EXPECT_EQ(entry->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(entry->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
              OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    LocalFree(descriptor);
}

}  // namespace
