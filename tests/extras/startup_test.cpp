/*
 * Tests start-up helpers: which switches mark an automation start and are taken out of the
 * argument list, how DesktopAddress turns a bare host name into a web address while leaving paths
 * and addresses with a scheme alone, and how the Threads value is read from the profile and held
 * within its range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extras/desktopaddress.h"
#include "extras/extras.h"
#include "extras/startupoptions.h"
#include "platform/profile.h"
#include "scratch_folder.h"

namespace {

using Arguments = std::vector<std::string>;

// Only /automation, /embedding, -automation and -embedding count, in any letter case and at any
// position; a double dash, no prefix or an extra letter leaves a plain argument, and the other
// arguments keep their order.
TEST(StartUpArguments, AutomationSwitchesOnlyKeepTheTipAway) {
    struct Case {
        Arguments argv;  // without the program name
        bool automation;
        Arguments left;
    };
    const Case cases[] = {
        {{}, false, {}},
        {{"some.enc"}, false, {"some.enc"}},
        {{"/Embedding"}, true, {}},
        {{"-automation"}, true, {}},
        {{"/AUTOMATION", "a.enc"}, true, {"a.enc"}},
        {{"a b.txt", "-EMBEDDING", "folder"}, true, {"a b.txt", "folder"}},
        {{"--automation"}, false, {"--automation"}},
        {{"Embedding"}, false, {"Embedding"}},
        {{"/Embeddings"}, false, {"/Embeddings"}},
        {{"/"}, false, {"/"}},
        {{""}, false, {""}},
    };
    for (const Case& c : cases) {
        // argv[0] stands for the program name and is not among the arguments left; the c_str
        // pointers stay valid because c.argv lives as long as the case.
        std::vector<const char*> argv = {"Halbrin10"};
        for (const std::string& a : c.argv) argv.push_back(a.c_str());
        const StartUpOptions options = ParseStartUpArguments(static_cast<int>(argv.size()), argv.data());
        const std::string shown = c.argv.empty() ? "(none)" : c.argv[0];
        EXPECT_EQ(options.automation, c.automation) << shown;
        EXPECT_EQ(options.arguments, c.left) << shown;
    }
}

TEST(DesktopAddress, AHostNameWithoutSchemeBecomesAWebAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"www.quorvel.example/crypto/", "https://www.quorvel.example/crypto/"},
        {"www.quorvel.example", "https://www.quorvel.example"},
        {"quorvel.example", "quorvel.example"},
        {"https://www.quorvel.example/crypto/", "https://www.quorvel.example/crypto/"},
        {"http://x.example/", "http://x.example/"},
        {"mailto:support@quorvel.example", "mailto:support@quorvel.example"},
        {"/home/a/report.doc", "/home/a/report.doc"},
        {"/tmp/www.example.com/x", "/tmp/www.example.com/x"},
        {"./notes.txt", "./notes.txt"},
        {"report.doc", "report.doc"},
        {"docs.old/report.doc", "https://docs.old/report.doc"},  // the window gives full paths only
        {"my file.txt", "my file.txt"},
        {"-x.example", "-x.example"},
        {"", ""},
    };
    for (const auto& [given, opened] : cases) EXPECT_EQ(DesktopAddress(given), opened) << given;
}

}  // namespace

namespace {

TEST(ThreadsSetting, ReadFromTheProfileWithinItsRange) {
    ScratchFolder scratch;
    StartUpOptions options;
    options.profilePath = scratch.Path() + "Halbrin10.ini";
    EXPECT_EQ(ThreadsSetting(options), 0);  // no profile yet: one thread per processor
    plat::Profile profile(options.profilePath);
    // Values from 0 to 64 are taken as written; anything outside that range or not a number gives
    // 0, as a missing profile does.
    const std::pair<const char*, int> cases[] = {{"1", 1}, {"3", 3}, {"64", 64}, {"0", 0},
                                                 {"65", 0}, {"-2", 0}, {"many", 0}};
    for (const auto& [written, read] : cases) {
        // Each write replaces the value in the file, and ThreadsSetting reads the file again
        // through options.profilePath, so each case sees only its own value.
        ASSERT_TRUE(profile.SetString("Settings", "Threads", written));
        EXPECT_EQ(ThreadsSetting(options), read) << written;
    }
}

}  // namespace
