#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <atomic>
#include <string>
#include <vector>

#include "extras/endpoints.h"
#include "extras/scanprocess.h"
#include "extras/virusscan.h"
#include "scoped_env.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "standin_scanner.h"
#include "test_files.h"

namespace {

using Arguments = std::vector<std::string>;

class VirusScanTest : public ::testing::Test {
protected:
    // Builds a request whose work folder is made on demand under the scratch folder; rowsSelected
    // follows whether any files were given, so an empty list stands for no selection.
    VirusScanRequest Request(std::vector<std::string> files) {
        VirusScanRequest request;
        request.workFolder = [this] {
            // mkdir's result is ignored, so a later call, when the folder already exists, still
            // returns the same path.
            mkdir((scratch / "work").c_str(), 0700);
            return scratch / "work/";
        };
        request.scannerName = SCANNER_PROGRAM_NAME;
        request.programFolder = scratch / "program/";
        request.rowsSelected = !files.empty();
        // files is captured by value so the callback outlives this call; each call bumps
        // collected, which lets tests check that files are gathered once, or not at all.
        request.collectFiles = [this, files] {
            ++collected;
            return files;
        };
        // The pause hook samples this counter while the command waits, and tests expect it back at
        // zero afterwards.
        request.busy = &busy;
        return request;
    }
    VirusScanHooks Hooks() {
        VirusScanHooks hooks;
        // Every pause must be 100 ms; the highest busy value seen is kept, so busySeen of 1 shows
        // the scan was marked busy while it was waited for.
        hooks.pause = [this](int ms) {
            EXPECT_EQ(ms, 100);
            busySeen = std::max(busySeen, busy.load());
        };
        hooks.showCompleted = [this] { ++completedShown; };
        return hooks;
    }
    // The probe file's run and the scan's run, told apart by the last argument.
    static const Arguments* ScanRun(const std::vector<Arguments>& runs) {
        // The pointer points into runs, which must outlive its use; nullptr when no run ends with
        // the switch.
        for (const Arguments& run : runs)
            if (!run.empty() && run.back() == SCANNER_LAST_ARGUMENT) return &run;
        return nullptr;
    }

    ScratchFolder scratch;
    std::atomic<int> busy{0};
    int busySeen = 0;
    int collected = 0;
    int completedShown = 0;
    ScriptedUiHost ui;
};

TEST(ScannerArguments, OnePerFileThenTheSwitch) {
    // An empty list still gives the switch alone; empty names are dropped, while spaces and
    // leading dashes pass through unchanged, each as its own argument.
    EXPECT_EQ(ScannerArguments({}), Arguments{"/wz"});
    EXPECT_EQ(ScannerArguments({"/a/b c.txt", "", "/d/-e"}), (Arguments{"/a/b c.txt", "/d/-e", "/wz"}));
}

TEST_F(VirusScanTest, TheProbeFileHoldsItsOwnPath) {
    const std::string probe = WriteProbeFile(scratch.Path());
    ASSERT_FALSE(probe.empty());
    // rfind with position 0 is a starts-with test: the probe's name begins with the prefix,
    // directly inside the given folder.
    EXPECT_EQ(probe.rfind(scratch / SCAN_PROBE_PREFIX, 0), 0u);
    EXPECT_EQ(ReadFile(probe), probe);
    // A folder that doesn't exist gives an empty string rather than a path.
    EXPECT_EQ(WriteProbeFile(scratch / "missing/"), "");
}

TEST_F(VirusScanTest, SelectedFilesAreScannedOneArgumentEachAndWaitedFor) {
    StandInScanner scanner(scratch / "program", SCANNER_PROGRAM_NAME);
    // A space, a folder outside scratch and a leading dash check that each name reaches the
    // scanner as one unaltered argument.
    const Arguments files = {scratch / "with space.txt", "/tmp/second file", scratch / "-dash"};
    EXPECT_EQ(RunVirusScan(ui, Request(files), Hooks()), VirusScanOutcome::Completed);

    // The scan run ended before the command went on; the probe run is not waited for.
    const auto ended = scanner.Runs();
    const Arguments* scan = ScanRun(ended);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(*scan, (Arguments{files[0], files[1], files[2], "/wz"}));
    const auto runs = scanner.WaitForRuns(2);
    ASSERT_EQ(runs.size(), 2u);
    const Arguments& probeRun = &runs[0] == ScanRun(runs) ? runs[1] : runs[0];
    ASSERT_EQ(probeRun.size(), 1u);
    EXPECT_EQ(probeRun[0].rfind(scratch / (std::string("work/") + SCAN_PROBE_PREFIX), 0), 0u);
    EXPECT_EQ(ReadFile(probeRun[0]), probeRun[0]);

    EXPECT_EQ(collected, 1);
    EXPECT_EQ(completedShown, 1);
    // 1 then 0: the counter was raised during the wait and lowered again when the command
    // returned.
    EXPECT_EQ(busySeen, 1);
    EXPECT_EQ(busy.load(), 0);
    EXPECT_TRUE(ui.Messages().empty());
}

// Only a scanner that says it checked everything earns "Scanning completed."; otherwise
// the person is warned with the scanner's own reason.
TEST_F(VirusScanTest, AScannerThatDidNotCheckEverythingIsNeverTakenForAllClear) {
    struct Case {
        int exitCode;  // negative: killed by that signal
        std::string errors;
        VirusScanOutcome outcome;
        std::string inWarning;  // "" when no warning is due
    } cases[] = {
        {0, "", VirusScanOutcome::Completed, ""},
        {1, "a.txt: Eicar FOUND\n", VirusScanOutcome::Completed, ""},
        {2, "LibClamAV Error: cli_loaddbdir(): No supported database files found\nrun freshclam\n\n",
         VirusScanOutcome::NotAllChecked,
         "The selected files were not all checked for viruses.\n\n"
         "LibClamAV Error: cli_loaddbdir(): No supported database files found\nrun freshclam"},
        {3, "", VirusScanOutcome::NotAllChecked,
         "The selected files were not all checked for viruses.\n\nThe virus scanner ended with code 3."},
        {-9, "", VirusScanOutcome::NotAllChecked,
         "The selected files were not all checked for viruses.\n\nThe virus scanner stopped before it had finished."},
    };
    // Exit codes 0 and 1 both count as completed, so a found file alone gives no warning; for code
    // 2 the trailing line breaks of the errors are trimmed after the blank line, and with no error
    // text the warning gives the code or, for a signal, says the scanner stopped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        // A fresh host and a reset completion count each pass, so one case's messages can't
        // satisfy the next; collected and the work folder carry over.
        ScriptedUiHost host;
        completedShown = 0;
        StandInScanner scanner(scratch / "program", SCANNER_PROGRAM_NAME, c.exitCode, c.errors);
        EXPECT_EQ(RunVirusScan(host, Request({scratch / "a.txt"}), Hooks()), c.outcome);
        EXPECT_EQ(completedShown, c.inWarning.empty() ? 1 : 0);
        if (c.inWarning.empty()) {
            EXPECT_TRUE(host.Messages().empty());
        } else {
            EXPECT_EQ(host.MessageTexts(), Arguments{c.inWarning});
        }
    }
    // The scanner's error output went into an unnamed file: nothing is left beside the probe.
    for (const auto& entry : std::filesystem::directory_iterator(scratch / "work"))
        EXPECT_EQ(entry.path().filename().string().rfind(SCAN_PROBE_PREFIX, 0), 0u) << entry.path();
}

TEST(NotAllCheckedText, KeepsTheFirstLinesOfALongReason) {
    std::string errors;
    for (int i = 1; i <= 30; ++i) errors += "line " + std::to_string(i) + "\n";
    const std::string text = NotAllCheckedText(2, errors);
    EXPECT_NE(text.find("line 20"), std::string::npos);
    EXPECT_EQ(text.find("line 21"), std::string::npos);
    EXPECT_EQ(text.back(), '0');
}

TEST_F(VirusScanTest, WithoutAWorkFolderTheCommandEndsSilently) {
    StandInScanner scanner(scratch / "program", SCANNER_PROGRAM_NAME);
    VirusScanRequest request = Request({"/etc/hostname"});
    // An empty work folder leaves the probe unwritten; the command stops without a message and
    // without starting the scanner.
    request.workFolder = [] { return std::string(); };
    EXPECT_EQ(RunVirusScan(ui, request, Hooks()), VirusScanOutcome::ProbeNotWritten);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(scanner.Runs().empty());
}

TEST_F(VirusScanTest, WithoutSelectionOnlyTheProbeRuns) {
    StandInScanner scanner(scratch / "program", SCANNER_PROGRAM_NAME);
    // With no files the probe still runs, but files are never collected and no completion is
    // shown.
    EXPECT_EQ(RunVirusScan(ui, Request({}), Hooks()), VirusScanOutcome::NothingSelected);
    const auto runs = scanner.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    // The one run is the probe, whose single argument is its path.
    EXPECT_EQ(runs[0].size(), 1u);
    EXPECT_EQ(collected, 0);
    EXPECT_EQ(completedShown, 0);
}

TEST_F(VirusScanTest, NoScannerAnywhereIsReported) {
    // PATH holds only an empty folder, a relative entry and an empty entry, and the program folder
    // has no scanner, so the search fails before files are collected.
    ScopedEnv path("PATH", (scratch / "empty") + ":relative:");
    EXPECT_EQ(RunVirusScan(ui, Request({"/etc/hostname"}), Hooks()), VirusScanOutcome::ScannerNotFound);
    EXPECT_EQ(ui.MessageTexts(), Arguments{SCANNER_NOT_FOUND_TEXT});
    EXPECT_EQ(collected, 0);
    EXPECT_EQ(completedShown, 0);
}

TEST_F(VirusScanTest, ExtractedCopiesAreRemovedAfterTheScan) {
    StandInScanner scanner(scratch / "program", SCANNER_PROGRAM_NAME);
    const Arguments copies = {scratch / "view/a.txt", scratch / "view/sub/b c.txt"};
    for (const std::string& copy : copies) ASSERT_TRUE(WriteFile(copy, "plain"));
    VirusScanRequest request = Request(copies);
    // After the scan each listed file is deleted, one of them in a subfolder and one with a space
    // in its name.
    request.removeFilesAfterScan = true;
    EXPECT_EQ(RunVirusScan(ui, request, Hooks()), VirusScanOutcome::Completed);
    const auto ended = scanner.Runs();
    ASSERT_NE(ScanRun(ended), nullptr);
    EXPECT_EQ(*ScanRun(ended), (Arguments{copies[0], copies[1], "/wz"}));
    for (const std::string& copy : copies) EXPECT_FALSE(PathExists(copy)) << copy;
}

TEST(FindProgram, BesideTheProgramFirstThenAbsolutePathEntries) {
    ScratchFolder scratch;
    // The same name beside the program and in a PATH folder, and another name only in a folder
    // that PATH names relatively.
    StandInScanner beside(scratch / "program", "scanner");
    StandInScanner onPath(scratch / "bin", "scanner");
    StandInScanner inCurrent(scratch / "cwd", "other");
    ASSERT_TRUE(WriteFile(scratch / "bin/notexec", "x"));

    // Empty and relative entries first, then a missing folder, then the real bin folder, so only
    // the absolute entry holding the program can match.
    ScopedEnv path("PATH", ":cwd:" + (scratch / "nothing") + ":" + (scratch / "bin"));
    const std::string here = std::filesystem::current_path();
    // With scratch as the current folder, the relative cwd entry would reach the folder holding
    // other; the old folder is restored at the end.
    std::filesystem::current_path(scratch.Path());
    // The program folder's copy wins over PATH; a folder without one, or no folder, falls back to
    // PATH.
    EXPECT_EQ(FindProgram("scanner", scratch / "program/"), beside.Path());
    EXPECT_EQ(FindProgram("scanner", scratch / "elsewhere/"), onPath.Path());
    EXPECT_EQ(FindProgram("scanner", ""), onPath.Path());
    EXPECT_EQ(FindProgram("other", ""), "");  // never the current folder
    EXPECT_EQ(FindProgram("notexec", ""), "");
    // An absolute path to an existing program is returned as it stands.
    EXPECT_EQ(FindProgram(beside.Path(), ""), beside.Path());
    std::filesystem::current_path(here);
}

}  // namespace
