// Oskrel.exe as a process, with a stand-in clamscan on PATH and without one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "scoped_env.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

using Arguments = std::vector<std::string>;
const std::string kOskrel = std::string(SEALVANE_BIN_DIR) + "/Oskrel.exe";

class OskrelTest : public ::testing::Test {
protected:
    // A clamscan that records its arguments, prints `output` (and `errorOutput` on its
    // standard error) and exits with `code`.
    void InstallClamscan(const std::string& output, int code, const std::string& errorOutput = "") {
        const std::string script = scratch / "bin/clamscan";
        WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (scratch / "bin/args") + "'\n"
                          "printf '" + output + "'\nprintf '" + errorOutput + "' >&2\nexit " + std::to_string(code) + "\n");
        chmod(script.c_str(), 0755);
    }
    Arguments ClamscanArgs() const {
        std::istringstream lines(ReadFile(scratch / "bin/args"));
        Arguments args;
        for (std::string line; std::getline(lines, line);) args.push_back(line);
        return args;
    }
    // Runs Oskrel.exe with only scratch/bin on PATH and no display (none set, or one that
    // cannot be opened); its exit code, with standard error kept in errors.
    int Run(const Arguments& arguments, const char* display = nullptr) {
        ScopedEnv path("PATH", scratch / "bin");
        ScopedEnv displayName("DISPLAY", display);
        Arguments argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"" + (scratch / "stderr") + "\"", kOskrel};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const int code = RunCommand(argv, scratch / "stdout");
        errors = ReadFile(scratch / "stderr");
        return code;
    }

    ScratchFolder scratch;
    std::string errors;
};

TEST_F(OskrelTest, PassesEachPathToClamscanAsOneArgument) {
    InstallClamscan("", 0);
    const Arguments paths = {scratch / "a file.txt", "-starts-with-dash", scratch / "folder/"};
    EXPECT_EQ(Run({paths[0], paths[1], paths[2], "/wz"}), 0);
    EXPECT_EQ(ClamscanArgs(), (Arguments{"--infected", "--no-summary", "--recursive", "--stdout", paths[0],
                                         "./-starts-with-dash", paths[2]}));
    EXPECT_EQ(errors, "");  // clean: nothing to say
}

TEST_F(OskrelTest, ReportsWhatClamscanFoundWithItsExitCode) {
    struct Case {
        const char* what;
        std::string output;
        int code;
        std::vector<std::string> inReport;
        std::string errorOutput;
    };
    const Case cases[] = {
        {"infected", "/x/eicar.com: Eicar-Test-Signature FOUND\\n", 1,
         {"Viruses were found in 1 of the 1 file(s)", "  /x/eicar.com\n      Eicar-Test-Signature\n", "Do not open"}, ""},
        {"error", "WARNING: /x/gone: Can\\047t access file\\n", 2, {"problems", "WARNING: /x/gone"}, ""},
        {"silent error", "", 2, {"problems"}, ""},
        // Its library's errors come on its standard error; they are the reason.
        {"no signatures",
         "",
         2,
         {"no virus signatures", "  sudo freshclam\n", "LibClamAV Error: cli_loaddbdir(): No supported database files found",
          "ERROR: Can\047t open file or directory"},
         "LibClamAV Error: cli_loaddbdir(): No supported database files found in /var/lib/clamav\\n"
         "ERROR: Can\\047t open file or directory\\n"},
    };
    for (const Case& c : cases) {
        InstallClamscan(c.output, c.code, c.errorOutput);
        EXPECT_EQ(Run({"/x/eicar.com", "/wz"}), c.code) << c.what;
        for (const std::string& text : c.inReport) EXPECT_NE(errors.find(text), std::string::npos) << c.what << ": " << errors;
    }
}

TEST_F(OskrelTest, SaysHowToInstallAScannerWhenThereIsNone) {
    for (const char* display : {static_cast<const char*>(nullptr), ":4711"}) {
        EXPECT_EQ(Run({"/etc/hostname", "/wz"}, display), 2);
        EXPECT_NE(errors.find("No virus scanner is installed"), std::string::npos) << errors;
        EXPECT_NE(errors.find("sudo apt install clamav"), std::string::npos) << errors;
    }
}

TEST_F(OskrelTest, TheProbeRunOnlyLooksForTheScanner) {
    const std::string probe = scratch / "vspABCDEF";
    ASSERT_TRUE(WriteFile(probe, probe));
    EXPECT_EQ(Run({probe}), 2);  // no clamscan
    EXPECT_EQ(errors, "");
    InstallClamscan("", 0);
    EXPECT_EQ(Run({probe}), 0);
    EXPECT_EQ(errors, "");
    EXPECT_FALSE(PathExists(scratch / "bin/args"));  // clamscan was not run
    // A file that does not hold its own path is scanned like any other.
    ASSERT_TRUE(WriteFile(probe, "something else"));
    EXPECT_EQ(Run({probe}), 0);
    ASSERT_FALSE(ClamscanArgs().empty());
    EXPECT_EQ(ClamscanArgs().back(), probe);
}

TEST_F(OskrelTest, WithoutPathsItShowsItsUsage) {
    EXPECT_EQ(Run({}), 2);
    EXPECT_NE(errors.find("Usage"), std::string::npos);
    EXPECT_EQ(Run({"/wz"}), 2);
}

}  // namespace
