// The real sealvane under one failing read, write, flush, fsync or close at a time (the
// fault-injection library preloaded), through create, add and extract with Delete Original:
// every run either succeeds with every file recoverable, or fails with every original in
// place and the archive as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>

#include "fault_control.h"
#include "platform/files.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "test_bytes.h"
#include "test_files.h"

namespace {

const std::string kSealvane = std::string(SEALVANE_BIN_DIR) + "/sealvane";

enum class Command { Create, Add, Extract };

struct FaultRun {
    Command command;
    bool compress;
    std::string spec;
};

void PrintTo(const FaultRun& r, std::ostream* os) {
    *os << (r.command == Command::Create ? "create" : r.command == Command::Add ? "add" : "extract")
        << (r.compress ? "" : " --no-compress") << " " << r.spec;
}

// The environment of the programs started below, set for one scope.
class FaultyEnvironment {
public:
    FaultyEnvironment(const std::string& spec, const std::string& pathText, const std::string& temp) {
        setenv("LD_PRELOAD", faultinject::LibraryPath().c_str(), 1);
        setenv("SEALVANE_FAULT", spec.c_str(), 1);
        setenv("SEALVANE_FAULT_PATH", pathText.c_str(), 1);
        setenv("TMPDIR", temp.c_str(), 1);
    }
    ~FaultyEnvironment() {
        for (const char* name : {"LD_PRELOAD", "SEALVANE_FAULT", "SEALVANE_FAULT_PATH", "TMPDIR"}) unsetenv(name);
    }
};

class FaultTable : public ::testing::TestWithParam<FaultRun> {
protected:
    int Sealvane(std::vector<std::string> args) {
        args.insert(args.begin(), kSealvane);
        return RunCommand(args, scratch_ / "stdout.txt");
    }
    std::vector<std::string> Options(const std::string& verb) const {
        std::vector<std::string> options = {verb, "--passphrase-file", passFile_};
        if (verb != "extract") options.push_back("--delete-originals");
        if (verb != "extract" && !GetParam().compress) options.push_back("--no-compress");
        return options;
    }
    // Unfaulted extraction of the archive into a fresh folder; "" names on failure.
    std::string ExtractedFolder(const std::string& archive) {
        const std::string out = scratch_ / ("check" + std::to_string(++checks_) + "/");
        plat::CreateFolderTree(out);
        if (Sealvane({"extract", "--passphrase-file", passFile_, "--output", out, archive}) != 0) return "";
        return out;
    }

    ScratchFolder scratch_{"faulttab"};
    std::string passFile_;
    int checks_ = 0;
};

TEST_P(FaultTable, SucceedsRecoverablyOrFailsKeepingEverything) {
    ASSERT_TRUE(plat::FileExists(kSealvane)) << kSealvane;
    const FaultRun& run = GetParam();
    passFile_ = scratch_ / "pass";
    ASSERT_TRUE(WriteFile(passFile_, "a pass phrase\n"));
    ASSERT_TRUE(plat::CreateFolderTree(scratch_ / "tmp"));
    const std::string data = scratch_ / "data/";
    const std::string archive = data + "x.enc";
    // Files of several reads and writes each.
    const std::vector<std::string> names = {"one.bin", "two.txt"};
    std::vector<std::string> contents = {PatternBytes(150000, 1), std::string(90000, 't') + PatternBytes(999, 2)};
    for (size_t i = 0; i < names.size(); ++i) ASSERT_TRUE(WriteFile(data + names[i], contents[i]));

    std::vector<std::string> inputs;
    if (run.command != Command::Create) {
        // The archive that add or extract works on, made without faults.
        ASSERT_TRUE(WriteFile(data + "base.txt", "the archive's first file"));
        std::vector<std::string> args = Options("create");
        args.insert(args.end(), {archive, data + "base.txt"});
        ASSERT_EQ(Sealvane(args), 0);
    }
    const std::string archiveBefore = ReadFile(archive);
    std::vector<std::string> args = Options(run.command == Command::Create ? "create"
                                            : run.command == Command::Add  ? "add"
                                                                           : "extract");
    if (run.command == Command::Extract) args.insert(args.end(), {"--output", data + "out"});
    args.push_back(archive);
    if (run.command != Command::Extract)
        for (const std::string& name : names) args.push_back(data + name);
    plat::CreateFolderTree(data + "out");

    int exit = 0;
    {
        const FaultyEnvironment faulty(run.spec, scratch_.Path(), scratch_ / "tmp");
        exit = Sealvane(args);
    }
    const std::string said = ReadFile(scratch_ / "stdout.txt");

    if (run.command == Command::Extract) {
        EXPECT_TRUE(ReadFile(archive) == archiveBefore) << "extraction changed the archive\n" << said;
        if (exit == 0) {
            EXPECT_EQ(ReadFile(data + "out/base.txt"), "the archive's first file") << said;
        }
        return;
    }
    // Nothing is lost: each file is whole on disk or comes back whole from the archive, and
    // an archive that is there extracts. (A run that fails after its archive is in place,
    // while destroying, may leave an original cut but its data is in the archive.)
    const bool archiveThere = PathExists(archive);
    const std::string out = archiveThere ? ExtractedFolder(archive) : "";
    EXPECT_TRUE(!archiveThere || !out.empty()) << "the archive left behind does not extract\n" << said;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool onDisk = ReadFile(data + names[i]) == contents[i];
        const bool inArchive = !out.empty() && ReadFile(out + names[i]) == contents[i];
        EXPECT_TRUE(onDisk || inArchive) << names[i] << " is lost (exit " << exit << ")\n" << said;
    }
    if (exit != 0 && run.command == Command::Add && !out.empty()) {
        EXPECT_EQ(ReadFile(out + "base.txt"), "the archive's first file") << said;
    }
    if (exit != 0 && run.command == Command::Create && ReadFile(archive) != archiveBefore) {
        // A failed create leaves no archive unless it got as far as putting it in place.
        EXPECT_FALSE(out.empty()) << said;
    }
}

std::vector<FaultRun> Runs() {
    std::vector<FaultRun> runs;
    const std::vector<std::string> faults = {"read:1:EIO",     "read:3:EIO",    "read:9:EIO",   "write:1:ENOSPC",
                                             "write:4:ENOSPC", "write:12:EIO",  "write:30:EIO", "flush:1:EIO",
                                             "flush:2:EIO",    "fsync:1:EIO",   "fsync:2:EIO",  "close:1:EIO",
                                             "close:3:EIO",    "close:6:EDQUOT"};
    for (const Command command : {Command::Create, Command::Add, Command::Extract})
        for (const bool compress : {true, false}) {
            if (command == Command::Extract && !compress) continue;
            for (const std::string& fault : faults) runs.push_back({command, compress, fault});
        }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(OneFaultEach, FaultTable, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<FaultRun>& test) {
                             const FaultRun& r = test.param;
                             std::string name = std::string(r.command == Command::Create ? "create"
                                                            : r.command == Command::Add  ? "add"
                                                                                         : "extract") +
                                                (r.compress ? "_" : "_nocompress_") + r.spec;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
