// platform/fileio.h, the same cases on Linux and (built into platform-windows-tests) under
// wine: descriptors by UTF-8 path that never open a link, reads at an offset, lengths cut
// and extended, appends, and a second name that reads as the file.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/openfile.h"
#include "platform/paths.h"
#ifdef _WIN32
#include "platform/widetext.h"
#endif
#include "platform_scratch.h"

namespace {

// A non-ASCII file name: "Dätei-€-日".
const std::string kName = "D\xc3\xa4tei-\xe2\x82\xac-\xe6\x97\xa5";

// Adds a link maker to the scratch-folder fixture, so each test works in a fresh folder that is
// removed after it.
class FileIo : public PlatformScratchTest {
protected:
    // A symbolic link at link to target; false where the system lets no link be made.
    static bool MakeLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
        // On Windows the flag asks for a link without privilege, and the call counts only if the
        // name then carries the reparse-point attribute. A call that reports success without
        // leaving a link is therefore treated as no link.
        if (!CreateSymbolicLinkW(plat::WideOf(link).c_str(), plat::WideOf(target).c_str(),
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
            return false;
        const DWORD attributes = GetFileAttributesW(plat::WideOf(link).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
        return symlink(target.c_str(), link.c_str()) == 0;
#endif
    }
};

TEST_F(FileIo, ReadsAtOffsetsCutsExtendsAndAppends) {
    // The non-ASCII name tests that UTF-8 paths reach the system unchanged on both platforms.
    const std::string path = Write(kName, "0123456789");
    const int fd = plat::OpenExistingFile(path, plat::FileAccess::ReadWrite);
    ASSERT_GE(fd, 0) << errno;
    EXPECT_EQ(plat::LengthOf(fd), 10);
    char bytes[4] = {};
    struct Case {
        int64_t offset;
        int64_t expected;
        std::string text;
    };
    // The buffer holds 4 bytes. Offset 6 gets "6789", offset 8 gets only the 2 bytes that remain,
    // and reads at the end (10) or past it (50) return 0 rather than an error.
    for (const Case& c : {Case{0, 4, "0123"}, Case{6, 4, "6789"}, Case{8, 2, "89"}, Case{10, 0, ""}, Case{50, 0, ""}}) {
        const int64_t read = plat::ReadAt(fd, bytes, sizeof bytes, c.offset);
        EXPECT_EQ(read, c.expected) << c.offset;
        // A negative result is clamped to 0 before the size_t conversion, so a failed read
        // compares as empty text instead of turning into a huge length.
        EXPECT_EQ(std::string(bytes, read > 0 ? static_cast<size_t>(read) : 0), c.text) << c.offset;
    }
    // The file is cut to 6 bytes and then extended to 8; the two new bytes read as zeros, and the
    // expected string is built with an explicit length because it holds NULs.
    EXPECT_TRUE(plat::SetLength(fd, 6));
    EXPECT_EQ(plat::LengthOf(fd), 6);
    EXPECT_TRUE(plat::SetLength(fd, 8));
    EXPECT_TRUE(plat::CloseFile(fd));
    EXPECT_EQ(Read(path), std::string("012345\0\0", 8));

    // Both appends land at the end of the file, after the zeros, making 11 bytes.
    const int appending = plat::OpenExistingFile(path, plat::FileAccess::Append);
    ASSERT_GE(appending, 0) << errno;
    EXPECT_TRUE(plat::WriteAll(appending, "ab", 2));
    EXPECT_TRUE(plat::WriteAll(appending, "c", 1));
    EXPECT_TRUE(plat::CloseFile(appending));
    EXPECT_EQ(Read(path), std::string("012345\0\0abc", 11));
}

TEST_F(FileIo, OpensOnlyExistingFilesAndNeverALink) {
    // errno is cleared first, so the ENOENT check sees the value this call set.
    errno = 0;
    EXPECT_EQ(plat::OpenExistingFile(root_ + "missing", plat::FileAccess::Read), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(plat::FileExists(root_ + "missing"));

    const std::string target = Write("target", "secret");
    const std::string link = root_ + "link";
    if (!MakeLink(target, link)) GTEST_SKIP() << "no symbolic link can be made here (wine 8 makes none)";
    // Every access mode must refuse the link with ELOOP. The target then still reading "secret"
    // shows that neither a write nor an append truncated it through the link.
    for (const plat::FileAccess access : {plat::FileAccess::Read, plat::FileAccess::Write,
                                          plat::FileAccess::ReadWrite, plat::FileAccess::Append}) {
        errno = 0;
        EXPECT_EQ(plat::OpenExistingFile(link, access), -1);
        EXPECT_EQ(errno, ELOOP);
    }
    EXPECT_EQ(Read(target), "secret");
}

TEST_F(FileIo, CurrentFolderIsAnExistingFolder) {
    const std::string here = plat::CurrentFolder();
    ASSERT_FALSE(here.empty());
    EXPECT_TRUE(plat::FolderExists(here));
}

}  // namespace
