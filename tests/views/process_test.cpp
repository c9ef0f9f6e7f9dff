// Starting programs with an argument vector, and the desktop opener.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/process.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

TEST(Process, ExitCodesComeBack) {
    EXPECT_EQ(plat::WaitForProcess(plat::StartProcess({"sh", "-c", "exit 7"})), 7);
    EXPECT_EQ(plat::WaitForProcess(plat::StartProcess({"true"})), 0);
    EXPECT_EQ(plat::StartProcess({"no-such-program-of-ours"}), -1);
    EXPECT_EQ(plat::StartProcess({}), -1);
    EXPECT_EQ(plat::WaitForProcess(plat::StartProcess({"sh", "-c", "kill -9 $$"})), -1);
}

// Each argument goes to the program as one string, so this path is a single file name; a shell
// would have read `;` as a second command and `$(touch c)` as another.
TEST(Process, ArgumentsReachTheProgramUntouchedByAnyShell) {
    ScratchFolder scratch;
    const std::string odd = scratch.Path() + "a;touch b $(touch c) 'q' *";
    ASSERT_EQ(plat::WaitForProcess(plat::StartProcess({"touch", odd})), 0);
    EXPECT_TRUE(PathExists(odd));
    // A snapshot of exactly one entry shows that neither b nor c was created beside the odd file.
    EXPECT_EQ(SnapshotTree(scratch.Path()).size(), 1u) << "one file, named as given";
}

// A stand-in opener on PATH writes its arguments, one per line, into a file.
class DesktopOpener : public ::testing::Test {
protected:
    // Puts a script named xdg-open into the scratch folder and that folder first on PATH, so
    // OpenWithDesktop finds this script before any installed opener.
    void SetUp() override {
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        record_ = scratch_.Path() + "record";
        const std::string opener = scratch_.Path() + "xdg-open";
        // The script writes to record_.tmp and then renames it, so record_ only appears once
        // complete; Recorded polls for its existence and would otherwise read a half-written file.
        ASSERT_TRUE(WriteFile(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record_ +
                                          ".tmp'\nmv '" + record_ + ".tmp' '" + record_ + "'\n"));
        ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
        // The folder is prepended rather than replacing PATH, so programs the script needs, such
        // as mv, are still found.
        setenv("PATH", (scratch_.Path() + ":" + oldPath_).c_str(), 1);
    }
    // Restores the saved PATH so later tests search the original folders.
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

    // What the opener was given, once it has run.
    std::string Recorded() {
        // Waits up to 500 × 10 ms, about five seconds, because the opener may still be running
        // after OpenWithDesktop returns; after the limit ReadFile reads whatever is there.
        for (int i = 0; i < 500 && !PathExists(record_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadFile(record_);
    }

    ScratchFolder scratch_;
    std::string oldPath_;
    std::string record_;
};

TEST_F(DesktopOpener, GetsTheOneTargetAsGiven) {
    struct Case {
        std::string target;
        std::string seen;
    } cases[] = {
        {"/home/u/My Files/report $(x).pdf", "/home/u/My Files/report $(x).pdf\n"},
        {"mailto:support@example.com", "mailto:support@example.com\n"},
        {"-n", "./-n\n"},  // never read as an option
    };
    for (const Case& c : cases) {
        // Without this removal, Recorded would find the previous case's record at once and compare
        // the wrong text.
        std::remove(record_.c_str());
        ASSERT_TRUE(plat::OpenWithDesktop(c.target));
        EXPECT_EQ(Recorded(), c.seen) << c.target;
    }
    // An empty target is refused without starting the opener.
    EXPECT_FALSE(plat::OpenWithDesktop(""));
}

// With PATH naming only an empty folder no opener can be found, and both forms, without and with a
// pump, report false.
TEST(DesktopOpenerMissing, ReportsThatNothingCouldOpen) {
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ScratchFolder empty;
    setenv("PATH", empty.Path().c_str(), 1);
    EXPECT_FALSE(plat::OpenWithDesktop("/tmp"));
    EXPECT_FALSE(plat::OpenWithDesktop("/tmp", [](int) {}));
    // This test has no ASSERT, so an EXPECT failure does not return early and this restore runs.
    setenv("PATH", oldPath.c_str(), 1);
}

// The child waits for the go file, so ProcessEnded must answer false without blocking; the second
// StartProcess argument makes the child's standard error go to fd.
TEST(Process, EndedIsSeenWithoutWaitingAndStandardErrorCanBeKept) {
    ScratchFolder scratch;
    const std::string errors = scratch.Path() + "errors";
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string go = scratch.Path() + "go";
    const plat::ProcessId process = plat::StartProcess(
        {"sh", "-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; echo reason >&2; exit 5", go}, fd);
    close(fd);
    ASSERT_GT(process, 0);
    // 99 is a marker value, so the later check can see that ProcessEnded overwrote it with -1.
    int exitCode = 99;
    EXPECT_FALSE(plat::ProcessEnded(process, exitCode)) << "it waits for the go file";
    ASSERT_TRUE(WriteFile(go, ""));
    // WaitForProcess calls this with the number of milliseconds it waits between checks, expected
    // to be 100.
    EXPECT_EQ(plat::WaitForProcess(process, [](int ms) { EXPECT_EQ(ms, 100); }), 5);
    EXPECT_EQ(ReadFile(errors), "reason\n");
    // Once WaitForProcess has reaped the child, no status is left, so ProcessEnded reports that it
    // ended and gives -1 as the code.
    EXPECT_TRUE(plat::ProcessEnded(process, exitCode)) << "reaped: nothing left to wait for";
    EXPECT_EQ(exitCode, -1);
}

// The waiting opener: its exit code is the verdict, and the caller's pump runs meanwhile.
TEST_F(DesktopOpener, WaitingForTheVerdictReportsWhatTheOpenerSaid) {
    const std::string opener = scratch_.Path() + "xdg-open";
    const std::string go = scratch_.Path() + "go";
    // Exit code 0 must count as opened; each nonzero code (2, 3 and 4) must count as not opened.
    for (const int code : {0, 2, 3, 4}) {
        SCOPED_TRACE(code);
        // Removing go makes the rewritten opener block again until the pump recreates it.
        std::remove(go.c_str());
        // Ends only once the pump has run: the call must have waited for it.
        ASSERT_TRUE(WriteFile(opener, "#!/bin/sh\nwhile [ ! -e '" + go + "' ]; do sleep 0.01; done\nexit " +
                                          std::to_string(code) + "\n"));
        int pumped = 0;
        // The pump creates go on its second call, so the opener can only end after OpenWithDesktop
        // has run the pump at least twice, which shows it waits for the verdict.
        const bool opened = plat::OpenWithDesktop("/home/u/a.pdf", [&](int) {
            if (++pumped == 2) WriteFile(go, "");
        });
        EXPECT_EQ(opened, code == 0);
        EXPECT_GE(pumped, 2);
    }
    EXPECT_FALSE(plat::OpenWithDesktop("", [](int) {}));
}

}  // namespace
