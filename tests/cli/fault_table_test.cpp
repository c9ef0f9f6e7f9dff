// A failed read, write, flush, fsync or close at any point of create, add and extract with
// Delete Original (the fault-injection library preloaded into sealvane): every run either
// succeeds with every file recoverable, or fails with nothing lost.
#include <filesystem>
#include <map>

#include "sealvane_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Fault {
    std::string operation;  // read, write, flush, fsync, close
    int nth;
    const char* error;
};

// Builds 5 operations times 8 call numbers, 40 faults in all, with the error alternating across
// the whole list: read:1 gets EIO, read:2 ENOSPC, read:3 EIO, and so on. Each operation has an
// even count of 8, so each one starts again with EIO. A call number larger than the calls a run
// makes injects nothing, and that run is expected to succeed.
std::vector<Fault> Faults() {
    std::vector<Fault> faults;
    const char* errors[] = {"EIO", "ENOSPC"};
    int e = 0;
    for (const char* operation : {"read", "write", "flush", "fsync", "close"})
        for (const int nth : {1, 2, 3, 5, 8, 13, 40, 120})
            faults.push_back({operation, nth, errors[e++ % 2]});
    return faults;
}

// Gives the text put in SEALVANE_FAULT. For example, {"fsync", 5, "ENOSPC"} becomes
// "fsync:5:ENOSPC".
std::string SpecOf(const Fault& fault) {
    return fault.operation + ":" + std::to_string(fault.nth) + ":" + fault.error;
}

class FaultTable : public SealvaneTest {
protected:
    void SetUp() override {
        SealvaneTest::SetUp();
        // These are the reference bytes every check compares against. WriteOriginals rewrites the
        // files from them before each run, so an original deleted or changed by the run before
        // does not carry over.
        contents_ = {{"f1.txt", TextBytes(150000) + "one"},
                     {"f2.bin", PatternBytes(90000, 4)},
                     {"g1.txt", TextBytes(70000) + "added"}};
    }

    ProcessResult RunWithFault(const std::vector<std::string>& args, const Fault& fault) {
        ProcessSpec spec;
        spec.args = args;
        spec.environment["LD_PRELOAD"] = SEALVANE_FAULT_LIBRARY;
        spec.environment["SEALVANE_FAULT"] = SpecOf(fault);
        return Run(spec);
    }

    void WriteOriginals(const std::vector<std::string>& names) {
        for (const auto& name : names) Write(name, contents_[name]);
    }

    // Each original is on disk as it was, or the archive is whole and gives it back.
    void ExpectNothingLost(const std::vector<std::string>& names, const std::string& archive) {
        // The archive counts as whole only if it exists and verify passes on it. Otherwise
        // extracted stays empty and only the copies on disk can save the originals.
        const bool whole = Exists(archive) && Run({"verify", archive}).exitCode == 0;
        std::map<std::string, std::string> extracted;
        if (whole) {
            std::error_code error;
            fs::remove_all(Path("check"), error);
            // Extracts into a freshly emptied check folder, so files from an earlier fault's run
            // cannot count for this one. The extract's exit code is not checked; each file is
            // judged by its bytes.
            Run({"extract", "--passphrase-file", PassFile(), "-o", "check", archive});
            for (const auto& name : names) extracted[name] = Read("check/" + name);
        }
        for (const auto& name : names) {
            // A file is safe if its original is still on disk unchanged or the archive gives back
            // identical bytes. extracted[name] is empty when the archive was not whole, and that
            // never equals the non-empty contents.
            const bool onDisk = Exists(name) && Read(name) == contents_[name];
            EXPECT_TRUE(onDisk || extracted[name] == contents_[name]) << name << " is lost";
        }
    }

    std::map<std::string, std::string> contents_;
};

// Each fault gets a fresh run: the old archive is removed and both originals are rewritten. A zero
// exit must mean a verified archive with both originals gone; any other exit must come with a
// message on stderr.
TEST_F(FaultTable, CreateWithDeleteOriginal) {
    int failed = 0;
    for (const Fault& fault : Faults()) {
        SCOPED_TRACE(SpecOf(fault));
        std::error_code error;
        fs::remove(Path("a.enc"), error);
        WriteOriginals({"f1.txt", "f2.bin"});
        const ProcessResult r = RunWithFault(
            {"create", "--passphrase-file", PassFile(), "--delete-originals", "a.enc", "f1.txt", "f2.bin"}, fault);
        if (r.exitCode == 0) {
            EXPECT_EQ(Run({"verify", "a.enc"}).exitCode, 0);
            EXPECT_FALSE(Exists("f1.txt"));
            EXPECT_FALSE(Exists("f2.bin"));
        } else {
            ++failed;
            EXPECT_NE(r.err, "") << "a failure says why";
        }
        ExpectNothingLost({"f1.txt", "f2.bin"}, "a.enc");
        // Stops at the first fault that breaks a check, so later runs do not pile their failures
        // on top of state it left behind.
        if (HasFailure()) break;
    }
    // At least one of the 40 faults must make sealvane fail. Otherwise the preloaded library never
    // took effect and the runs proved nothing.
    EXPECT_GT(failed, 0) << "no fault reached sealvane";
}

// base.enc is made once with no fault. Each run starts from a copy of it in a.enc and a freshly
// written g1.txt.
TEST_F(FaultTable, AddWithDeleteOriginal) {
    WriteOriginals({"f1.txt", "f2.bin"});
    CreateArchive("base.enc", {"f1.txt", "f2.bin"});
    const std::string base = Read("base.enc");
    int failed = 0;
    for (const Fault& fault : Faults()) {
        SCOPED_TRACE(SpecOf(fault));
        Write("a.enc", base);
        WriteOriginals({"g1.txt"});
        const ProcessResult r =
            RunWithFault({"add", "--passphrase-file", PassFile(), "--delete-originals", "a.enc", "g1.txt"}, fault);
        // add changes an existing archive, so even a failed add must leave it passing verify.
        EXPECT_EQ(Run({"verify", "a.enc"}).exitCode, 0) << "the archive is whole after every run";
        if (r.exitCode == 0) {
            EXPECT_FALSE(Exists("g1.txt"));
        } else {
            ++failed;
            EXPECT_NE(r.err, "");
            // If the archive is byte for byte as it started, the add left no trace, and g1.txt
            // must still be on disk exactly as written.
            if (Read("a.enc") == base) {
                EXPECT_EQ(Read("g1.txt"), contents_["g1.txt"]);
            }
        }
        ExpectNothingLost({"f1.txt", "f2.bin", "g1.txt"}, "a.enc");
        if (HasFailure()) break;
    }
    EXPECT_GT(failed, 0) << "no fault reached sealvane";
}

// The archive is made once with no fault; each run extracts it into a freshly emptied out folder.
TEST_F(FaultTable, Extract) {
    WriteOriginals({"f1.txt", "f2.bin"});
    CreateArchive("a.enc", {"f1.txt", "f2.bin"});
    const std::string archive = Read("a.enc");
    int failed = 0;
    for (const Fault& fault : Faults()) {
        SCOPED_TRACE(SpecOf(fault));
        std::error_code error;
        fs::remove_all(Path("out"), error);
        const ProcessResult r =
            RunWithFault({"extract", "--passphrase-file", PassFile(), "-o", "out", "a.enc"}, fault);
        // Extraction must never change the archive it reads, whatever fault it met.
        EXPECT_EQ(Read("a.enc"), archive);
        // What came out is whole: no file half written, nothing else left in the folder.
        for (const auto& entry : fs::recursive_directory_iterator(Path("out"), error)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            // ASSERT ends the test on an unknown name, because contents_[name] on the next line
            // would otherwise insert an empty entry and compare against it.
            ASSERT_TRUE(contents_.count(name)) << "left behind: " << name;
            EXPECT_EQ(ReadFile(entry.path().string()), contents_[name]) << name;
        }
        if (r.exitCode == 0) {
            EXPECT_EQ(Read("out/f1.txt"), contents_["f1.txt"]);
            EXPECT_EQ(Read("out/f2.bin"), contents_["f2.bin"]);
        } else {
            ++failed;
            EXPECT_NE(r.err, "");
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(failed, 0) << "no fault reached sealvane";
}

}  // namespace
