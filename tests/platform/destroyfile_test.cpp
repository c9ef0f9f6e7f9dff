// Destroying an original by identity: only the very file that was archived is ever wiped,
// and only when nothing else still needs its data.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <ostream>

#include "platform/destroyfile.h"
#include "platform/fileidentity.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

using plat::DestroyOutcome;

const std::string kContent(5000, 'p');

struct Case {
    const char* what;
    // Changes the scene after the identity of dir/a.txt was taken.
    std::function<void(const std::string& dir)> meanwhile;
    DestroyOutcome expected;
    bool nameRemains;  // something is still at dir/a.txt afterwards
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class DestroyByIdentity : public ::testing::TestWithParam<Case> {};

TEST_P(DestroyByIdentity, DestroysOnlyTheArchivedFile) {
    const Case& c = GetParam();
    if (c.expected == DestroyOutcome::NotOwned && geteuid() != 0)
        GTEST_SKIP() << "handing a file to another user needs a privileged run";
    const ScratchFolder scratch;
    const std::string dir = scratch / "dir/";
    ASSERT_TRUE(WriteFile(dir + "a.txt", kContent));
    ASSERT_TRUE(WriteFile(scratch / "elsewhere/victim.txt", "not yours to wipe"));
    const plat::FileIdentity archived = plat::IdentityOfPath(dir + "a.txt");
    ASSERT_TRUE(archived.Known());
    c.meanwhile(scratch.Path());

    const std::vector<std::string> elsewhere = SnapshotTree(scratch / "elsewhere");
    const std::string before = ReadFile(dir + "a.txt");
    const plat::DestroyResult result = plat::DestroyFileByIdentity(dir + "a.txt", archived);
    EXPECT_EQ(static_cast<int>(result.outcome), static_cast<int>(c.expected));
    EXPECT_EQ(PathExists(dir + "a.txt"), c.nameRemains);
    if (c.nameRemains) {
        EXPECT_EQ(ReadFile(dir + "a.txt"), before) << "a kept file was changed";
    }
    EXPECT_EQ(SnapshotTree(scratch / "elsewhere"), elsewhere) << "a file outside was touched";
    EXPECT_EQ(ReadFile(scratch / "elsewhere/victim.txt"), "not yours to wipe");
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, DestroyByIdentity,
    ::testing::Values(
        Case{"unchanged", [](const std::string&) {}, DestroyOutcome::Destroyed, false},
        Case{"hard_link_elsewhere",
             [](const std::string& s) { ASSERT_EQ(link((s + "dir/a.txt").c_str(), (s + "elsewhere/link.txt").c_str()), 0); },
             DestroyOutcome::OtherLinksRemain, false},
        Case{"saved_again_by_rename",
             [](const std::string& s) {
                 WriteFile(s + "dir/new.tmp", "edited after archiving");
                 ASSERT_EQ(rename((s + "dir/new.tmp").c_str(), (s + "dir/a.txt").c_str()), 0);
             },
             DestroyOutcome::Changed, true},
        Case{"written_in_place",
             [](const std::string& s) { WriteFile(s + "dir/a.txt", kContent + "more"); },
             DestroyOutcome::Changed, true},
        Case{"replaced_by_link_to_another_file",
             [](const std::string& s) {
                 ASSERT_EQ(unlink((s + "dir/a.txt").c_str()), 0);
                 ASSERT_EQ(symlink((s + "elsewhere/victim.txt").c_str(), (s + "dir/a.txt").c_str()), 0);
             },
             DestroyOutcome::NotRegularFile, true},
        Case{"parent_folder_swapped",
             [](const std::string& s) {
                 // The folder is moved aside and a link to a folder holding another a.txt
                 // takes its name.
                 ASSERT_EQ(rename((s + "dir").c_str(), (s + "dir.moved").c_str()), 0);
                 WriteFile(s + "elsewhere/a.txt", "a different file of the same name");
                 ASSERT_EQ(symlink((s + "elsewhere").c_str(), (s + "dir").c_str()), 0);
             },
             DestroyOutcome::Changed, true},
        Case{"removed", [](const std::string& s) { unlink((s + "dir/a.txt").c_str()); }, DestroyOutcome::Missing,
             false},
        Case{"given_to_another_user",
             [](const std::string& s) {
                 ASSERT_EQ(chown((s + "dir/a.txt").c_str(), 65534, 65534), 0);
             },
             DestroyOutcome::NotOwned, true}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.what); });

TEST(DestroyByIdentityWipe, OverwritesTheDataBeforeRemovingIt) {
    // A second descriptor kept open sees the bytes the removal left behind: zeros, cut.
    const ScratchFolder scratch;
    const std::string path = scratch / "secret.txt";
    ASSERT_TRUE(WriteFile(path, kContent));
    const plat::FileIdentity archived = plat::IdentityOfPath(path);
    FILE* watcher = fopen(path.c_str(), "rb");
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(plat::DestroyFileByIdentity(path, archived).outcome, DestroyOutcome::Destroyed);
    EXPECT_FALSE(PathExists(path));
    std::string left(10000, '\1');
    const size_t got = fread(left.data(), 1, left.size(), watcher);
    fclose(watcher);
    left.resize(got);
    EXPECT_EQ(left, std::string(1000, '\0'));
}

// A file of `size` bytes holding data only in the given ranges (the rest holes), or false
// when the file system does not keep holes.
bool MakeSparseFile(const std::string& path, off_t size, const std::vector<std::pair<off_t, off_t>>& data) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ftruncate(fd, size) != 0) return false;
    const std::string chunk(64 * 1024, 'd');
    for (const auto& [from, to] : data)
        for (off_t at = from; at < to; at += static_cast<off_t>(chunk.size()))
            if (pwrite(fd, chunk.data(), static_cast<size_t>(std::min<off_t>(to - at, chunk.size())), at) <= 0)
                return false;
    struct stat st;
    const bool sparse = fstat(fd, &st) == 0 && st.st_blocks * 512 < size / 2;
    return close(fd) == 0 && sparse;
}

// Destroys in a child whose writes may not reach past `writeLimit` bytes (as on a file
// system with that little room); the child's exit code is the outcome, 100 + it when the
// result says the file was altered.
int DestroyWithWriteLimit(const std::string& path, rlim_t writeLimit) {
    const plat::FileIdentity archived = plat::IdentityOfPath(path);
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {writeLimit, writeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
        const plat::DestroyResult result = plat::DestroyFileByIdentity(path, archived);
        _exit(static_cast<int>(result.outcome) + (result.altered ? 100 : 0));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(DestroyByIdentityWipe, OverwritesOnlyWhereASparseFileHoldsData) {
    const ScratchFolder scratch;
    const std::string path = scratch / "sparse.img";
    constexpr off_t MB = 1024 * 1024;
    if (!MakeSparseFile(path, 200 * MB, {{0, MB}, {4 * MB, 4 * MB + 4096}}))
        GTEST_SKIP() << "the scratch file system keeps no holes";
    // Room for the data, not for the 200 MB its holes would take as zeros.
    EXPECT_EQ(DestroyWithWriteLimit(path, 8 * MB), static_cast<int>(DestroyOutcome::Destroyed));
    EXPECT_FALSE(PathExists(path));
}

TEST(DestroyByIdentityWipe, AFailureAfterTheOverwriteBeganSaysTheFileWasAltered) {
    const ScratchFolder scratch;
    const std::string path = scratch / "big.bin";
    ASSERT_TRUE(WriteFile(path, std::string(3 * 1024 * 1024, 'b')));
    // The overwrite stops at the limit: the file stays, half wiped, and the result says so.
    EXPECT_EQ(DestroyWithWriteLimit(path, 1024 * 1024), 100 + static_cast<int>(DestroyOutcome::Failed));
    EXPECT_TRUE(PathExists(path));
    // A refusal before anything was written is not an alteration.
    ASSERT_TRUE(WriteFile(scratch / "kept.txt", kContent));
    const plat::DestroyResult refused =
        plat::DestroyFileByIdentity(scratch / "kept.txt", plat::IdentityOfPath(scratch / "other.txt"));
    EXPECT_EQ(refused.outcome, DestroyOutcome::Changed);
    EXPECT_FALSE(refused.altered);
}

}  // namespace
