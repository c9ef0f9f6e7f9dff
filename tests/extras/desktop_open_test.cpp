// The main program's host opens documents and addresses with the desktop's opener and
// waits for its verdict, keeping the UI thread's events flowing meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <FL/Fl.H>

#include <string>

#include "extras/extrashost.h"
#include "scoped_env.h"
#include "scratch_folder.h"
#include "test_files.h"
#include "views/fltkhost.h"

namespace {

class DesktopOpenTest : public ::testing::Test {
protected:
    // A stand-in opener on PATH: records its arguments, waits (30 s at most, then exits
    // with 9) for the go file when asked to, and exits with `code`.
    void InstallOpener(int code, bool waitForGo = false) {
        const std::string opener = scratch / "bin/xdg-open";
        WriteFile(opener, "#!/bin/sh\n"
                          "printf '%s\\n' \"$@\" > '" + (scratch / "seen") + "'\n" +
                          (waitForGo ? "for i in $(seq 3000); do [ -e '" + (scratch / "go") + "' ] && break; sleep 0.01; done\n"
                                       "[ -e '" + (scratch / "go") + "' ] || exit 9\n"
                                     : std::string()) +
                          "exit " + std::to_string(code) + "\n");
        chmod(opener.c_str(), 0755);
    }

    ScratchFolder scratch;
    ScopedEnv path{"PATH", (scratch / "bin") + ":/usr/bin:/bin"};
    ExtrasHost<FltkHost<UiHost>> host;
};

TEST_F(DesktopOpenTest, TheOpenersExitCodeIsTheAnswer) {
    struct Case {
        int code;
        bool opened;
    } cases[] = {{0, true}, {2, false}, {3, false}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        InstallOpener(c.code);
        EXPECT_EQ(host.OpenDocument("www.quorvel.example/crypto/"), c.opened);
        EXPECT_EQ(ReadFile(scratch / "seen"), "https://www.quorvel.example/crypto/\n");
    }
}

TEST_F(DesktopOpenTest, TheUiThreadsEventsRunWhileTheOpenerDecides) {
    InstallOpener(0, true);
    // Only a timer of the UI thread lets the opener finish in time.
    static std::string go;
    go = scratch / "go";
    Fl::add_timeout(0.2, [](void*) { WriteFile(go, ""); });
    EXPECT_TRUE(host.OpenDocument(scratch / "a file.pdf"));
    EXPECT_TRUE(PathExists(go)) << "the opener ended without the timer";
}

}  // namespace
