// Check For Virus from the main window: the probe file lies in the window's own work
// folder, private and marked as ours, also after an operation has cleared that folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "bindings/workfolder.h"
#include "extras/endpoints.h"
#include "scoped_env.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "standin_scanner.h"
#include "test_files.h"
#include "virusscancommand.h"
#include "window/tessarindlg.h"

namespace {

TEST(ScanCommand, TheProbeLiesInThePrivateMarkedWorkFolderAfterItWasCleared) {
    ScratchFolder scratch;
    ScopedEnv temp("TMPDIR", scratch.Path());
    StandInScanner scanner(scratch / "bin", SCANNER_PROGRAM_NAME);
    ScopedEnv path("PATH", (scratch / "bin") + ":/usr/bin:/bin");
    ScriptedUiHost ui;
    CTessarinDlg window(ui, SEALVANE_BIN_DIR);
    ASSERT_TRUE(window.Initialise({}));
    ASSERT_TRUE(ClearWorkFolder(window.WorkFolder()));  // as an operation leaves it

    RunVirusScanOfSelection(window);  // no row selected: the probe run only
    const auto runs = scanner.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 1u);
    const std::string probe = runs[0][0];
    const std::string folder = window.WorkFolder();
    EXPECT_EQ(probe.rfind(folder, 0), 0u) << probe << " not in " << folder;
    EXPECT_EQ(ReadFile(probe), probe);

    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "readable by others";
    EXPECT_TRUE(PathExists(folder + WORK_FOLDER_MARKER)) << "a later start would not know it as ours";
    EXPECT_TRUE(ui.Messages().empty());
}

}  // namespace
