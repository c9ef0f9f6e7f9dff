// A finished file copied into the destination from a work folder on another file system:
// a kill during the copy leaves nothing there, and the recognisable partial copies an
// older run left are removed by the next extraction into that folder.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "run_command.h"
#include "sealvane_fixture.h"

namespace {

class PartialCopies : public SealvaneTest {
protected:
    void SetUp() override {
        SealvaneTest::SetUp();
        ASSERT_EQ(::mkdir(Path("other").c_str(), 0700), 0);
        if (RunCommand({"mount", "-t", "tmpfs", "-o", "size=400m,mode=0700", "tmpfs", Path("other")}) != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        mounted_ = true;
    }
    void TearDown() override {
        // A killed program's files may still be closing: detached then, never left mounted.
        if (mounted_ && RunCommand({"umount", Path("other")}) != 0) RunCommand({"umount", "-l", Path("other")});
    }
    // Extraction with the work folder on the other file system.
    ProcessSpec Extract(const std::string& archive) {
        ProcessSpec spec;
        spec.args = {"extract", "--passphrase-file", PassFile(), "-o", "out", "--overwrite", archive};
        spec.environment["TMPDIR"] = Path("other");
        return spec;
    }
    std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path(folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool mounted_ = false;
};

TEST_F(PartialCopies, KillDuringTheCopyLeavesNothingInTheDestination) {
    const std::string big = PatternBytes(96u << 20, 5);
    Write("big.bin", big);
    CreateArchive("big.enc", {"big.bin"}, {"--algorithm", "none", "--no-compress"});
    std::filesystem::create_directory(Path("out"));
    ProcessSpec spec = Extract("big.enc");
    bool killed = false;
    const std::string out = Path("out/");
    // Killed as soon as it holds a file in the destination open: the copy has begun.
    spec.whileRunning = [&](pid_t pid) {
        if (killed) return;
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
        DIR* dir = ::opendir(fds.c_str());
        if (!dir) return;
        while (const dirent* entry = ::readdir(dir)) {
            char target[4096];
            const ssize_t n = ::readlink((fds + entry->d_name).c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(out, 0) == 0) {
                ::kill(pid, SIGKILL);
                killed = true;
                break;
            }
        }
        ::closedir(dir);
    };
    // Run as a process of its own: the fixture's Run counts a kill as a failure.
    spec.program = Program();
    spec.workingFolder = Root();
    const ProcessResult r = RunProcess(spec);
    ASSERT_TRUE(killed) << "the copy ended before it was seen: " << r.err;
    EXPECT_EQ(r.signal, SIGKILL);
    for (const std::string& name : Names("out")) {
        EXPECT_EQ(name, "big.bin") << "left behind: " << name;
        EXPECT_EQ(Read("out/" + name), big) << "partial file under the final name";
    }
}

TEST_F(PartialCopies, NextExtractionRemovesOnlyDeadPartialCopiesOfItsOwn) {
    Write("a.txt", "the text");
    CreateArchive("a.enc", {"a.txt"});
    // A killed run's copy, one a live writer holds locked, and files of the person's own.
    Write("out/.a.txt.sealvane-Ab3dEf9h.part", "half of it");
    Write("out/.b.bin.sealvane-Zz00Yy11.part", "being written");
    Write("out/.a.txt.part", "the person's");
    Write("out/notes.sealvane-Ab3dEf9h.part", "the person's too");
    const int held = ::open(Path("out/.b.bin.sealvane-Zz00Yy11.part").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const ProcessResult r = Run(Extract("a.enc"));
    ::close(held);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Names("out"), (std::vector<std::string>{".a.txt.part", ".b.bin.sealvane-Zz00Yy11.part", "a.txt",
                                                      "notes.sealvane-Ab3dEf9h.part"}));
    EXPECT_EQ(Read("out/a.txt"), "the text");
}

}  // namespace
