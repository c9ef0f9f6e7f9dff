// The one-file copy the builder uses for the stub: zero-separated path lists, the copy
// replacing its target without asking and keeping the source's permission bits.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "archive_bytes.h"
#include "platform/files.h"
#include "archive/shellfileop.h"

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(ShellFileOp, StartsEmpty) {
    CShellFileOp op;
    // Lists 0 and 1 are the source and destination lists used below.
    EXPECT_TRUE(op.List(CShellFileOp::SOURCE_LIST).empty());
    EXPECT_TRUE(op.List(CShellFileOp::DESTINATION_LIST).empty());
    const CShellFileOp::Request& request = op.GetRequest();
    EXPECT_EQ(request.ownerWindow, nullptr);
    EXPECT_EQ(request.operation, 0u);
    EXPECT_EQ(request.sourceList, nullptr);
    EXPECT_EQ(request.destinationList, nullptr);
    EXPECT_EQ(request.flags, 0u);
    EXPECT_EQ(request.aborted, 0);
    EXPECT_EQ(request.progressTitle, nullptr);
}

TEST(ShellFileOp, ListsAreZeroSeparatedAndEndInAnExtraZero) {
    CShellFileOp op;
    EXPECT_TRUE(op.AddPath(0, "/a/b"));
    // Each path is followed by a zero byte and the list ends in one more. For example, "/a/b"
    // takes 6 bytes, and adding "c" makes 8.
    EXPECT_EQ(std::string(op.List(0).begin(), op.List(0).end()), std::string("/a/b\0\0", 6));
    EXPECT_TRUE(op.AddPath(0, "c"));
    EXPECT_EQ(std::string(op.List(0).begin(), op.List(0).end()), std::string("/a/b\0c\0\0", 8));
    EXPECT_TRUE(op.AddPath(1, "/d"));
    EXPECT_EQ(std::string(op.List(1).begin(), op.List(1).end()), std::string("/d\0\0", 4));
    // Only lists 0 and 1 exist, and a path containing a zero byte is refused. Since such a path
    // would split the list, list 0 stays at 8 bytes.
    EXPECT_FALSE(op.AddPath(2, "/x"));
    EXPECT_FALSE(op.AddPath(0, std::string("a\0b", 3)));
    EXPECT_EQ(op.List(0).size(), 8u);
    op.SetFlags(CShellFileOp::FOF_SILENT | CShellFileOp::FOF_NOCONFIRMATION | CShellFileOp::FOF_FILESONLY);
    // The three flags together give 0x94, the value the copy test below sets directly.
    EXPECT_EQ(op.GetRequest().flags, 0x94u);
}

TEST(ShellFileOp, CopyReplacesTheTargetAndKeepsTheModeBits) {
    ScratchFolder temp;
    std::mt19937 generator(3);
    // The source is 3 MiB plus 17 bytes from a seeded generator, so every run writes the same
    // data.
    Bytes data(3 * 1024 * 1024 + 17);
    for (uint8_t& b : data) b = static_cast<uint8_t>(generator());
    ASSERT_TRUE(WriteFile(temp / "stub", data));
    ASSERT_EQ(chmod((temp / "stub").c_str(), 0751), 0);
    ASSERT_TRUE(WriteFile(temp / "target", "an older, longer file that must go away entirely"));
    ASSERT_EQ(chmod((temp / "target").c_str(), 0600), 0);

    CShellFileOp op;
    op.SetFlags(0x94);
    op.AddPath(CShellFileOp::SOURCE_LIST, temp / "stub");
    op.AddPath(CShellFileOp::DESTINATION_LIST, temp / "target");
    EXPECT_EQ(op.Copy(), 0);
    EXPECT_EQ(op.GetRequest().operation, CShellFileOp::FO_COPY);
    EXPECT_EQ(op.GetRequest().aborted, 0);
    EXPECT_EQ(ReadFileBytes(temp / "target"), data);
    // The target takes the source's 0751 rather than keeping its own 0600.
    EXPECT_EQ(ModeOf(temp / "target"), 0751u);
    // Only the stub and the target remain in the folder.
    EXPECT_EQ(TreeWithContents(temp.Path()).size(), 2u);  // no temporary file left behind
}

TEST(ShellFileOp, FailedCopyLeavesTheTargetAsItWas) {
    ScratchFolder temp;
    ASSERT_TRUE(WriteFile(temp / "target", "keep me"));
    CShellFileOp op;
    op.AddPath(0, temp / "missing");
    op.AddPath(1, temp / "target");
    EXPECT_NE(op.Copy(), 0);
    // A failed copy sets aborted to 1 and leaves the existing target's content untouched.
    EXPECT_EQ(op.GetRequest().aborted, 1);
    EXPECT_EQ(TreeWithContents(temp.Path()), std::vector<std::string>{"target keep me"});

    CShellFileOp intoNowhere;
    intoNowhere.AddPath(0, temp / "target");
    intoNowhere.AddPath(1, temp / "no/such/folder/target");
    EXPECT_NE(intoNowhere.Copy(), 0);

    CShellFileOp folderAsSource;
    folderAsSource.AddPath(0, temp.Path());
    folderAsSource.AddPath(1, temp / "copy");
    EXPECT_NE(folderAsSource.Copy(), 0);
    // A folder given as the source is refused, and nothing is created at the destination.
    EXPECT_FALSE(plat::FileExists(temp / "copy"));
}

TEST(ShellFileOp, RequestsThatDoNotPairUp) {
    CShellFileOp empty;
    // A request with no sources, or with sources but no destination, is refused with
    // RESULT_BAD_REQUEST before any file is touched.
    EXPECT_EQ(empty.Copy(), CShellFileOp::RESULT_BAD_REQUEST);
    CShellFileOp noDestination;
    noDestination.AddPath(0, "/etc/hostname");
    EXPECT_EQ(noDestination.Copy(), CShellFileOp::RESULT_BAD_REQUEST);
}

TEST(ShellFileOp, SeveralSourcesIntoOneFolder) {
    ScratchFolder temp;
    ASSERT_TRUE(plat::CreateFolderTree(temp / "into"));
    ASSERT_TRUE(WriteFile(temp / "one", "1"));
    ASSERT_TRUE(WriteFile(temp / "two", "22"));
    CShellFileOp op;
    op.AddPath(0, temp / "one");
    op.AddPath(0, temp / "two");
    op.AddPath(1, temp / "into");
    EXPECT_EQ(op.Copy(), 0);
    // When the single destination is an existing folder, each source lands inside it under its own
    // name.
    EXPECT_EQ(TreeWithContents(temp / "into"), (std::vector<std::string>{"one 1", "two 22"}));
}

}  // namespace

namespace {

// Into a file the caller holds open: the bytes land after what it already holds, through the
// descriptor, whatever has become of its name.
TEST(ShellFileOp, CopyIntoAnOpenDescriptor) {
    const ScratchFolder scratch;
    ASSERT_TRUE(WriteFile(scratch / "stub", "stub bytes"));
    const std::string target = scratch / "target";
    // O_EXCL makes sure the file is new. Renaming it away afterwards shows that CopyInto writes
    // through the descriptor and never through the name.
    const int fd = open(target.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "head:", 5), 5);
    ASSERT_EQ(rename(target.c_str(), (scratch / "moved").c_str()), 0);

    CShellFileOp copy;
    copy.AddPath(CShellFileOp::SOURCE_LIST, scratch / "stub");
    EXPECT_EQ(copy.CopyInto(fd), 0);
    EXPECT_EQ(copy.GetRequest().aborted, 0);
    // The stub bytes land after the "head:" already written, at the descriptor's current position.
    EXPECT_EQ(ReadFile(scratch / "moved"), "head:stub bytes");
    EXPECT_FALSE(PathExists(target));

    const struct {
        std::vector<std::string> sources;
        int expected;
    } refused[] = {
        {{}, CShellFileOp::RESULT_BAD_REQUEST},
        {{scratch / "stub", scratch / "stub"}, CShellFileOp::RESULT_BAD_REQUEST},
        {{scratch / "missing"}, ENOENT},
        {{scratch / ""}, EINVAL},  // a folder is not a stub
    };
    for (const auto& c : refused) {
        CShellFileOp other;
        for (const std::string& source : c.sources) other.AddPath(CShellFileOp::SOURCE_LIST, source);
        EXPECT_EQ(other.CopyInto(fd), c.expected) << ::testing::PrintToString(c.sources);
    }
    // None of the refused calls wrote anything through the descriptor.
    EXPECT_EQ(ReadFile(scratch / "moved"), "head:stub bytes");
    close(fd);
}

}  // namespace
