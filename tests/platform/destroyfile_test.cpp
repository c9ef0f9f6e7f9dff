// Destroying an original by identity: only the very file that was archived is ever wiped,
// and only when nothing else still needs its data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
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
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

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

}  // namespace
