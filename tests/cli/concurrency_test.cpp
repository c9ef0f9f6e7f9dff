// Two sealvane runs changing one archive at once, and runs killed at any moment: no file a
// run reported as stored is lost, no original of a failed run is destroyed, the archive is
// always whole, and nothing of a killed run stays on disk once the next run has started.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <thread>

#include "sealvane_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Change {
    std::string command;             // "add", "remove" or "create"
    std::string operand;             // the file added, the name removed, the file created from
};

struct WriterPair {
    const char* why;
    Change first;
    Change second;
};

const WriterPair kPairs[] = {
    {"add beside add", {"add", "a1.bin"}, {"add", "b1.bin"}},
    {"add beside remove", {"add", "a1.bin"}, {"remove", "r1.txt"}},
    {"remove beside remove", {"remove", "r1.txt"}, {"remove", "r2.txt"}},
    {"create over it beside add", {"create", "c1.bin"}, {"add", "b1.bin"}},
};

void PrintTo(const WriterPair& pair, std::ostream* os) { *os << pair.why; }

class TwoWriters : public SealvaneTest, public ::testing::WithParamInterface<WriterPair> {
protected:
    void SetUp() override {
        SealvaneTest::SetUp();
        Write("keep.txt", TextBytes(300000));
        Write("r1.txt", TextBytes(200000) + "r1");
        Write("r2.txt", TextBytes(200000) + "r2");
        CreateArchive("base.enc", {"keep.txt", "r1.txt", "r2.txt"});
        baseArchive_ = Read("base.enc");
    }

    std::vector<std::string> Args(const Change& change, bool deleteOriginals) {
        std::vector<std::string> args = {change.command, "--passphrase-file", PassFile()};
        if (deleteOriginals && change.command != "remove") args.push_back("--delete-originals");
        if (change.command == "create") args.push_back("--overwrite");
        args.push_back("a.enc");
        args.push_back(change.operand);
        return args;
    }

    // The files a run may add, fresh for every round (a few MB, each its own bytes).
    void WriteInputs(int round) {
        for (const char* name : {"a1.bin", "b1.bin", "c1.bin"})
            inputs_[name] = PatternBytes(2 * 1024 * 1024 + round * 7, static_cast<unsigned>(round * 3 + name[0]));
        for (const auto& [name, content] : inputs_) Write(name, content);
        Write("a.enc", baseArchive_);
    }

    std::set<std::string> Listed() {
        const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "a.enc"});
        EXPECT_EQ(list.exitCode, 0) << list.err;
        std::set<std::string> names;
        for (const auto& line : ParseList(list.out)) names.insert(line.name);
        return names;
    }

    // What every round must leave, whatever the order the two runs took.
    void ExpectNothingLost(const Change& change, const ProcessResult& r, bool deleteOriginals,
                           const std::set<std::string>& listed) {
        const bool adds = change.command != "remove";
        if (r.exitCode == 0) {
            if (adds) {
                EXPECT_EQ(listed.count(change.operand), 1u) << change.command << " " << change.operand
                                                            << " reported success";
                EXPECT_EQ(Read("out/" + change.operand), inputs_[change.operand]) << change.operand;
                if (deleteOriginals) {
                    EXPECT_FALSE(Exists(change.operand));
                }
            } else {
                EXPECT_EQ(listed.count(change.operand), 0u) << "removed " << change.operand;
            }
        } else {
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_TRUE(r.err.find("another program") != std::string::npos) << r.err;
            if (adds) {
                EXPECT_EQ(Read(change.operand), inputs_[change.operand]) << "original of a failed run";
            }
        }
    }

    std::string baseArchive_;
    std::map<std::string, std::string> inputs_;
};

TEST_P(TwoWriters, NoStoredFileIsLostAndNoFailedOriginalDestroyed) {
    const WriterPair& pair = GetParam();
    for (const bool deleteOriginals : {false, true}) {
        // How long the first run takes alone, to start the second at every stage of it.
        WriteInputs(0);
        const Clock::time_point soloStart = Clock::now();
        ASSERT_EQ(Run(Args(pair.first, false)).exitCode, 0);
        const auto solo = Clock::now() - soloStart;
        constexpr int STAGES = 6;
        for (int stage = 0; stage < STAGES; ++stage) {
            SCOPED_TRACE(std::string(deleteOriginals ? "deleting originals, " : "") + "second started at stage " +
                         std::to_string(stage));
            WriteInputs(stage + 1);
            ProcessResult first, second;
            std::thread firstRun([&] { first = Run(Args(pair.first, deleteOriginals)); });
            std::this_thread::sleep_for(solo * stage / STAGES);
            second = Run(Args(pair.second, deleteOriginals));
            firstRun.join();

            const ProcessResult verify = Run({"verify", "a.enc"});
            EXPECT_EQ(verify.exitCode, 0) << verify.err;
            const std::set<std::string> listed = Listed();
            const ProcessResult extract = Run({"extract", "--passphrase-file", PassFile(), "-o", "out", "a.enc"});
            EXPECT_EQ(extract.exitCode, 0) << extract.err;
            ExpectNothingLost(pair.first, first, deleteOriginals, listed);
            ExpectNothingLost(pair.second, second, deleteOriginals, listed);
            // Files neither run touched are still there, whole (a create replaces them all).
            if (pair.first.command != "create" || first.exitCode != 0) {
                EXPECT_EQ(Read("out/keep.txt"), TextBytes(300000));
            }
            std::error_code error;
            std::filesystem::remove_all(Path("out"), error);
            if (HasFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoWriters, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<WriterPair>& info) {
                             std::string name;
                             for (const char* p = info.param.why; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                             return name;
                         });

// ---- killed runs ----

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class KilledRun : public SealvaneTest {
protected:
    // Runs sealvane and kills it with SIGKILL once `after` has passed (if it still runs).
    ProcessResult RunKilledAfter(const std::vector<std::string>& args, Clock::duration after) {
        ProcessSpec spec;
        spec.args = args;
        const Clock::time_point start = Clock::now();
        spec.whileRunning = [start, after](pid_t pid) {
            if (Clock::now() - start >= after) kill(pid, SIGKILL);
        };
        spec.program = Program();
        spec.workingFolder = Root();
        spec.environment.emplace("TMPDIR", TempFolder());
        return RunProcess(spec);
    }
};

// Killed at the n-th call of each system call that makes, names or removes a file (strace
// sends the signal in place of the call): a timer rarely lands between two such calls, this
// lands on every one of them.
TEST_F(KilledRun, AtAnyFileStepLeavesNothingTheNextRunCannotSweep) {
    const std::string strace = "/usr/bin/strace";
    if (std::system((strace + " -f -o /dev/null true >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "strace cannot trace here";
    Write("keep.txt", TextBytes(100000));
    CreateArchive("base.enc", {"keep.txt"});
    const std::string base = Read("base.enc");
    Write("new.bin", PatternBytes(200000, 5));
    const std::vector<std::string> runs[] = {
        {"add", "--threads", "1", "--passphrase-file", PassFile(), "a.enc", "new.bin"},
        {"extract", "--threads", "1", "--passphrase-file", PassFile(), "--overwrite", "-o", "out", "a.enc"},
    };
    for (const std::vector<std::string>& run : runs) {
        for (const char* call : {"mkdir", "openat", "flock", "rename", "linkat", "unlink", "unlinkat", "rmdir"}) {
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(run[0] + " killed at " + call + " number " + std::to_string(nth));
                ASSERT_LT(nth, 200) << "the run never ends";
                Write("a.enc", base);
                ProcessSpec spec;
                spec.program = strace;
                spec.args = {"-f", "-o", "/dev/null", "-e", std::string("trace=") + call, "-e",
                             std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(nth), Program()};
                spec.args.insert(spec.args.end(), run.begin(), run.end());
                spec.workingFolder = Root();
                spec.environment.emplace("TMPDIR", TempFolder());
                const ProcessResult killed = RunProcess(spec);
                const bool reachedTheEnd = killed.signal == 0;
                if (reachedTheEnd) {
                    EXPECT_EQ(killed.exitCode, 0) << killed.err;
                }

                // The archive is the old one or the new one, whole; the next run of the same
                // kind works and sweeps what the killed one left: its work folder, a
                // temporary archive, a partly copied file.
                const ProcessResult verify = Run({"verify", "a.enc"});
                EXPECT_EQ(verify.exitCode, 0) << verify.err;
                Write("a.enc", base);
                const ProcessResult next = Run(run);
                EXPECT_EQ(next.exitCode, 0) << next.err;
                for (const std::string& folder : NamesIn(TempFolder())) {
                    for (const std::string& inside : NamesIn(TempFolder() + folder))
                        ADD_FAILURE() << "left by the killed run: " << folder << "/" << inside;
                    rmdir((TempFolder() + folder).c_str());
                }
                for (const std::string& name : NamesIn(Root()))
                    EXPECT_EQ(name.find(".arctmp"), std::string::npos) << name;
                if (run[0] == "extract") {
                    EXPECT_EQ(NamesIn(Path("out")), std::vector<std::string>{"keep.txt"});
                }
                if (HasFailure() || reachedTheEnd) break;
            }
            if (HasFailure()) return;
        }
    }
}

TEST_F(KilledRun, LeavesTheOldOrTheNewArchiveAndNothingElse) {
    Write("keep.txt", TextBytes(400000));
    Write("gone.txt", TextBytes(100000) + "gone");
    CreateArchive("base.enc", {"keep.txt", "gone.txt"});
    const std::string base = Read("base.enc");
    const std::string added = PatternBytes(3 * 1024 * 1024, 77);

    // A run of another program that is alive the whole time: its work folder stays.
    std::atomic<bool> done{false};
    std::thread live([&] {
        ProcessSpec spec;
        spec.program = Program();
        spec.args = {"extract", "-o", "live-out", "base.enc"};  // list and verify make no work folder
        spec.workingFolder = Root();
        spec.environment.emplace("TMPDIR", TempFolder());
        spec.terminal = true;  // waits at the pass-phrase prompt
        spec.timeoutSeconds = 1200;
        spec.whileRunning = [&done](pid_t pid) {
            if (done.load()) kill(pid, SIGKILL);
        };
        RunProcess(spec);
    });
    std::vector<std::string> liveFolders;
    // Its start may take long on a loaded machine: wait for the folder, not for a time.
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(120);
    while (liveFolders.empty() && Clock::now() < giveUp) {
        liveFolders = NamesIn(TempFolder());
        if (liveFolders.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(liveFolders.size(), 1u) << "the live run's work folder";

    const struct {
        const char* command;
        std::vector<std::string> args;
    } runs[] = {
        {"create", {"create", "--passphrase-file", PassFile(), "--overwrite", "a.enc", "new.bin"}},
        {"add", {"add", "--passphrase-file", PassFile(), "a.enc", "new.bin"}},
        {"remove", {"remove", "--passphrase-file", PassFile(), "a.enc", "gone.txt"}},
    };
    for (const auto& run : runs) {
        Write("a.enc", base);
        Write("new.bin", added);
        const Clock::time_point soloStart = Clock::now();
        ASSERT_EQ(Run(run.args).exitCode, 0) << run.command;
        const auto solo = Clock::now() - soloStart;

        constexpr int POINTS = 12;
        for (int point = 0; point <= POINTS; ++point) {
            SCOPED_TRACE(std::string(run.command) + " killed at point " + std::to_string(point));
            Write("a.enc", base);
            Write("new.bin", added);
            RunKilledAfter(run.args, solo * point / POINTS);

            // The archive is the old one or the new one, whole.
            const std::string now = Read("a.enc");
            EXPECT_TRUE(now == base || Run({"verify", "a.enc"}).exitCode == 0);
            if (now != base) {
                const std::string listed = Run({"list", "--passphrase-file", PassFile(), "a.enc"}).out;
                EXPECT_EQ(listed.find("new.bin") != std::string::npos, std::string(run.command) != "remove");
            }
            // The next run of any program leaves no work folder of the killed one...
            const ProcessResult next = Run({"verify", "a.enc"});
            EXPECT_EQ(next.exitCode, 0) << next.err;
            // (A run killed between making its folder and marking it, or between emptying it
            // and removing it, leaves an empty folder that cannot be told from a starting
            // one: it holds nothing.)
            for (const std::string& folder : NamesIn(TempFolder())) {
                if (std::find(liveFolders.begin(), liveFolders.end(), folder) != liveFolders.end()) continue;
                for (const std::string& inside : NamesIn(TempFolder() + folder))
                    ADD_FAILURE() << "left by the killed run: " << folder << "/" << inside;
                rmdir((TempFolder() + folder).c_str());
            }
            // The live run's folder is left alone.
            for (const std::string& folder : liveFolders) EXPECT_TRUE(Exists("tmp/" + folder + "/.sealvane-alive"));
            // ... and the next change of the archive no temporary archive.
            Write("small.txt", "small");
            const ProcessResult change = Run({"add", "--passphrase-file", PassFile(), "a.enc", "small.txt"});
            EXPECT_EQ(change.exitCode, 0) << change.err;
            for (const std::string& name : NamesIn(Root()))
                EXPECT_EQ(name.find(".arctmp"), std::string::npos) << name;
            if (HasFailure()) break;
        }
        if (HasFailure()) break;
    }
    done.store(true);
    live.join();
}

}  // namespace

namespace {

// Two archives whose names share their first 64 characters, changed at the same time: each
// run keeps its own lock and its own temporary archive, so neither sweeps the other's.
TEST_F(SealvaneTest, ArchivesWhoseLongNamesStartAlikeAreChangedTogether) {
    const std::string start(64, 'p');
    const std::string names[2] = {start + "-one.enc", start + "-two.enc"};
    Write("base.txt", TextBytes(100000));
    for (const std::string& name : names) CreateArchive(name, {"base.txt"});
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ProcessResult results[2];
        std::thread runs[2];
        for (int i = 0; i < 2; ++i) {
            const std::string input = "in" + std::to_string(i) + "-" + std::to_string(round) + ".bin";
            Write(input, PatternBytes(3 * 1024 * 1024, static_cast<unsigned>(round * 2 + i)));
            runs[i] = std::thread([&, i, input] {
                results[i] = Run({"add", "--passphrase-file", PassFile(), names[i], input});
            });
        }
        for (std::thread& run : runs) run.join();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(results[i].exitCode, 0) << results[i].err;
            EXPECT_EQ(Run({"verify", names[i]}).exitCode, 0);
        }
        if (HasFailure()) return;
    }
}

}  // namespace
