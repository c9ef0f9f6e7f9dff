// Work folders: recognisable as ours and alive while their process runs; the sweep at start
// removes only this user's dead ones.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bindings/workfolder.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "test_files.h"

namespace {

// A child process that makes a work folder in temp, puts a working file into it, reports
// the folder's path and then either dies at once (as if killed) or waits to be killed.
struct Child {
    pid_t pid = -1;
    std::string folder;
};

Child StartChild(const std::string& temp, bool stayAlive) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", temp.c_str(), 1);
        ScriptedUiHost ui;
        std::string folder;
        if (MakeWorkFolder(ui, folder) != WORK_FOLDER_OK) _exit(1);
        WriteFile(folder + "report.txt.gz", "compressed plaintext");
        WriteFile(folder + "sub/row1/x.txt", "more plaintext");
        (void)!write(channel[1], folder.c_str(), folder.size() + 1);
        if (stayAlive) pause();
        _exit(0);  // no ClearWorkFolder: as after kill -9
    }
    close(channel[1]);
    std::string folder;
    char c;
    while (read(channel[0], &c, 1) == 1 && c != '\0') folder += c;
    close(channel[0]);
    if (!stayAlive) waitpid(pid, nullptr, 0);
    return Child{pid, folder};
}

TEST(WorkFolder, MadeOwnerOnlyWithALockedMarker) {
    const ScratchFolder temp;
    setenv("TMPDIR", temp.Path().c_str(), 1);
    ScriptedUiHost ui;
    std::string folder;
    ASSERT_EQ(MakeWorkFolder(ui, folder), WORK_FOLDER_OK);
    unsetenv("TMPDIR");
    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(PathExists(folder + WORK_FOLDER_MARKER));
    EXPECT_EQ(SweepDeadWorkFolders(temp.Path()), 0) << "a live folder was swept";
    EXPECT_TRUE(PathExists(folder + WORK_FOLDER_MARKER));

    // Cleared between operations and made again under the same name, it is marked again.
    ASSERT_TRUE(ClearWorkFolder(folder));
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_TRUE(MarkWorkFolderAlive(folder));
    EXPECT_EQ(SweepDeadWorkFolders(temp.Path()), 0);
    EXPECT_TRUE(PathExists(folder));
    EXPECT_TRUE(ClearWorkFolder(folder));
}

TEST(WorkFolder, SweepRemovesTheFoldersOfDeadProcessesOnly) {
    const ScratchFolder temp;
    const Child dead = StartChild(temp.Path(), false);
    const Child alive = StartChild(temp.Path(), true);
    ASSERT_FALSE(dead.folder.empty());
    ASSERT_FALSE(alive.folder.empty());
    // A link inside the dead folder leads out of it: removed as a link, never followed.
    ASSERT_TRUE(WriteFile(temp / "outside/keep.txt", "not in any work folder"));
    ASSERT_EQ(symlink((temp / "outside").c_str(), (dead.folder + "escape").c_str()), 0);

    EXPECT_EQ(SweepDeadWorkFolders(temp.Path()), 1);
    EXPECT_FALSE(PathExists(dead.folder));
    EXPECT_TRUE(PathExists(alive.folder + "report.txt.gz")) << "the folder of a running process was touched";
    EXPECT_EQ(ReadFile(temp / "outside/keep.txt"), "not in any work folder");

    kill(alive.pid, SIGKILL);
    waitpid(alive.pid, nullptr, 0);
    EXPECT_EQ(SweepDeadWorkFolders(temp.Path()), 1);
    EXPECT_FALSE(PathExists(alive.folder));
}

TEST(WorkFolder, SweepLeavesWhatIsNotRecognisablyOurs) {
    const ScratchFolder temp;
    // Each would be swept if it were ours and dead; each fails one test of that.
    const Child template_ = StartChild(temp.Path(), false);
    ASSERT_FALSE(template_.folder.empty());
    const auto copyOfDead = [&](const std::string& name) {
        const std::string folder = temp / name + "/";
        EXPECT_TRUE(WriteFile(folder + "data", "someone's data"));
        EXPECT_TRUE(WriteFile(folder + WORK_FOLDER_MARKER, ""));
        chmod(folder.c_str(), 0700);
        return folder;
    };
    const std::string open = copyOfDead("vasOPEN01");
    chmod(open.c_str(), 0755);                          // not owner-only
    const std::string unmarked = temp / "vasNOMARK/";
    ASSERT_TRUE(WriteFile(unmarked + "data", "no marker"));
    chmod(unmarked.c_str(), 0700);
    const std::string otherName = copyOfDead("tmpABCDEF");  // not our name
    const std::string real = copyOfDead("realfolder");
    ASSERT_EQ(symlink(real.c_str(), (temp / "vasLINK01").c_str()), 0);  // a link with our name
    std::string foreign;
    if (geteuid() == 0) {
        foreign = copyOfDead("vasOTHER1");
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);  // another user's
    }

    EXPECT_EQ(SweepDeadWorkFolders(temp.Path()), 1);  // the child's folder alone
    EXPECT_FALSE(PathExists(template_.folder));
    for (const std::string& kept : {open, unmarked, otherName, real})
        EXPECT_TRUE(PathExists(kept + "data")) << kept;
    EXPECT_TRUE(PathExists(temp / "vasLINK01"));
    if (!foreign.empty()) {
        EXPECT_TRUE(PathExists(foreign + "data"));
    }
}

}  // namespace
