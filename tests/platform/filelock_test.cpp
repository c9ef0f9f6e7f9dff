// Whole-file locks and C streams by path, as the Windows build has them too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/openfile.h"
#include "scratch_folder.h"

namespace {

// The two descriptors come from separate open calls on one file, so the second cannot take the
// lock while the first holds it, even within one process.
TEST(FileLock, AWholeFileLockExcludesAnotherOpenUntilUnlockedOrClosed) {
    ScratchFolder scratch;
    const std::string path = scratch / "archive.enc.lock";
    const int first = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const int second = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(plat::LockWholeFile(first, false));
    EXPECT_FALSE(plat::LockWholeFile(second, false));
    plat::UnlockWholeFile(first);
    EXPECT_TRUE(plat::LockWholeFile(second, true));
    EXPECT_FALSE(plat::LockWholeFile(first, false));
    // Closing the descriptor releases its lock, so the first can lock again without an explicit
    // unlock.
    close(second);  // closing gives the lock up
    EXPECT_TRUE(plat::LockWholeFile(first, false));
    close(first);
}

TEST(OpenFile, OpensWritesAndRemovesByPath) {
    ScratchFolder scratch;
    // The literal is split because "\xb8de" would be read as one hex escape; the name holds
    // non-ASCII letters to test UTF-8 paths.
    const std::string path = (scratch /
                              "\xc3\x9cnic\xc3\xb8"
                              "de.bin");
    std::FILE* file = plat::OpenFile(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite("abc", 1, 3, file), 3u);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(plat::FileSize(path), 3);
    EXPECT_EQ(plat::OpenFile((scratch / "missing").c_str(), "rb"), nullptr);
    EXPECT_TRUE(plat::RemoveFile(path.c_str()));
    EXPECT_FALSE(plat::FileExists(path));
    // Removing the same path a second time reports failure, since nothing is left to remove.
    EXPECT_FALSE(plat::RemoveFile(path.c_str()));
}

}  // namespace
