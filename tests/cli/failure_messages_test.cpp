// The failure cases of create, add and extract, each run with one thread and with several:
// the same messages in the same order and the same exit code, each naming the file or
// folder that failed and why.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "run_command.h"
#include "sealvane_fixture.h"

namespace {

constexpr char NO_SPACE[] = "No space left on device";
constexpr char IO_ERROR[] = "Input/output error";

struct FailureCase {
    const char* name;
    std::vector<std::string> args;                   // --threads N goes after the command
    std::map<std::string, std::string> environment;  // "SMALL" in TMPDIR: the small disk
    int exitCode;
    std::vector<std::string> said;  // in this order on stderr ("WORK": the work folder)
};

class FailureMessages : public SealvaneTest {
protected:
    void SetUp() override {
        SealvaneTest::SetUp();
        Write("one.txt", TextBytes(40000) + "one");
        Write("mid.txt", TextBytes(50000) + "mid");
        Write("three.bin", PatternBytes(700000, 7));  // does not compress
        Write("four.bin", PatternBytes(700000, 8));
        CreateArchive("a.enc", {"one.txt", "mid.txt", "three.bin", "four.bin"});
        CreateArchive("plain.enc", {"one.txt", "mid.txt"}, {"--algorithm", "none", "--no-compress"});
        CreateArchive("base.enc", {"one.txt"});
        ASSERT_EQ(::mkdir(Path("small").c_str(), 0700), 0);
        small_ = RunCommand({"mount", "-t", "tmpfs", "-o", "size=1m,mode=0700", "tmpfs", Path("small")}) == 0;
    }
    void TearDown() override {
        if (small_) RunCommand({"umount", Path("small")});
    }

    // Runs the case once with the given thread count, from a fresh output folder.
    ProcessResult RunCase(const FailureCase& c, int threads) {
        std::error_code error;
        std::filesystem::remove_all(Path("out"), error);
        if (std::string(c.name).find("FolderInTheWay") != std::string::npos)
            std::filesystem::create_directories(Path("out/mid.txt"), error);
        Write("out/one.txt", "kept");
        std::filesystem::remove(Path("new.enc"), error);
        Write("added.enc", Read("base.enc"));
        ProcessSpec spec;
        spec.args = c.args;
        if (c.args[0] != "list" && c.args[0] != "verify")
            spec.args.insert(spec.args.begin() + 1, {"--threads", std::to_string(threads)});
        for (auto& arg : spec.args)
            if (arg == "PW") arg = PassFile();
        for (const auto& [key, value] : c.environment)
            spec.environment[key] = value == "SMALL" ? Path("small") : value;
        if (c.environment.count("SEALVANE_FAULT")) spec.environment["LD_PRELOAD"] = SEALVANE_FAULT_LIBRARY;
        return Run(spec);
    }

    // The work folder's random name made the same in every run.
    static std::string Normalised(const std::string& err) {
        return std::regex_replace(err, std::regex("/vas[A-Za-z0-9]{6}/"), "/WORK/");
    }

    bool small_ = false;
};

std::vector<FailureCase> Cases() {
    const std::vector<std::string> extract = {"extract", "--passphrase-file", "PW", "-o", "out", "--keep-existing", "a.enc"};
    return {
        {"UnreadableFileInTheMiddleOfCreate",
         {"create", "--passphrase-file", "PW", "new.enc", "one.txt", "mid.txt", "three.bin"},
         {{"SEALVANE_FAULT", "read:1:EIO"}, {"SEALVANE_FAULT_PATH", "mid.txt"}},
         1,
         {"Error occurred while compressing the file(s).", "mid.txt: Input/output error", "could not be compressed."}},
        {"UnreadableFileInTheMiddleOfAdd",
         {"add", "--passphrase-file", "PW", "added.enc", "mid.txt", "three.bin"},
         {{"SEALVANE_FAULT", "read:1:EIO"}, {"SEALVANE_FAULT_PATH", "mid.txt"}},
         1,
         {"Error occurred while compressing the file(s).", "mid.txt: Input/output error"}},
        // A plain file is copied straight into the archive: the file is named, not the archive.
        {"UnreadablePlainFileInTheMiddleOfAdd",
         {"add", "--algorithm", "none", "--no-compress", "--passphrase-file", "PW", "added.enc", "mid.txt"},
         {{"SEALVANE_FAULT", "read:1:EIO"}, {"SEALVANE_FAULT_PATH", "mid.txt"}},
         1,
         {"mid.txt: Input/output error"}},
        {"FullWorkFolderDuringCreate",
         {"create", "--passphrase-file", "PW", "new.enc", "one.txt", "three.bin", "four.bin"},
         {{"TMPDIR", "SMALL"}},
         1,
         {"The work folder is full; nothing was stored:", "/small/WORK/: No space left on device"}},
        {"FullWorkFolderDuringExtract",
         extract,
         {{"TMPDIR", "SMALL"}},
         1,
         {"Error occured: Couldn't Extract file(s)", "/small/WORK/: No space left on device"}},
        // Named files: the message names the file whose copy met the full work folder.
        {"FullWorkFolderDuringNamedExtract",
         {"extract", "--passphrase-file", "PW", "-o", "out", "--keep-existing", "a.enc", "three.bin", "four.bin"},
         {{"TMPDIR", "SMALL"}},
         1,
         {"Error occured: Couldn't Extract file(s)", ".bin:", "/small/WORK/: No space left on device"}},
        // The working file of entry 1 (mid.txt) cannot be read: reported, the rest extracted.
        {"UnreadableEntryInTheMiddleOfExtractAll",
         extract,
         {{"SEALVANE_FAULT", "read:1+:EIO"}, {"SEALVANE_FAULT_PATH", "/e1~"}},
         1,
         {"Error occured: Couldn't Extract file(s)", "mid.txt: Input/output error"}},
        // An unreadable archive is named with the reason, at its tail or in its middle.
        {"UnreadableArchiveTailInExtract",
         extract,
         {{"SEALVANE_FAULT", "read:1:EIO"}, {"SEALVANE_FAULT_PATH", "a.enc"}},
         1,
         {"Internal Error..", "Couldn't read ", "/a.enc: Input/output error"}},
        {"UnreadableArchiveMiddleInVerify",
         {"verify", "a.enc"},
         {{"SEALVANE_FAULT", "read:5+:EIO"}, {"SEALVANE_FAULT_PATH", "a.enc"}},
         1,
         {"Internal Error:Couldn't digestFile", "Couldn't read ", "/a.enc: Input/output error"}},
        {"UnreadableArchiveMiddleInList",
         {"list", "--passphrase-file", "PW", "a.enc"},
         {{"SEALVANE_FAULT", "read:5+:EIO"}, {"SEALVANE_FAULT_PATH", "a.enc"}},
         1,
         {"Internal Error:Couldn't digestFile", "Couldn't read ", "/a.enc: Input/output error"}},
        // one.txt exists (kept), mid.txt is a folder: the folder is named, nothing else.
        {"FolderInTheWayAndAnExistingFileKept", extract, {}, 1, {"A folder is in the way", "/out/mid.txt"}},
        {"FolderInTheWayOfNamedFiles",
         {"extract", "--passphrase-file", "PW", "-o", "out", "--keep-existing", "a.enc", "mid.txt", "three.bin"},
         {},
         1,
         {"A folder is in the way", "/out/mid.txt"}},
        {"FolderInTheWayOfAPlainEntry",
         {"extract", "--passphrase-file", "PW", "-o", "out", "--overwrite", "plain.enc"},
         {},
         1,
         {"A folder is in the way", "/out/mid.txt"}},
    };
}

TEST_F(FailureMessages, SameMessagesOrderAndExitCodeWithOneThreadOrSeveral) {
    for (const FailureCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        if (c.environment.count("TMPDIR") && !small_) {
            ADD_FAILURE() << "no small tmpfs could be mounted for the full work folder";
            continue;
        }
        const ProcessResult one = RunCase(c, 1);
        const ProcessResult several = RunCase(c, 4);
        EXPECT_EQ(one.exitCode, c.exitCode) << one.err;
        EXPECT_EQ(several.exitCode, one.exitCode) << several.err;
        EXPECT_EQ(Normalised(several.err), Normalised(one.err));
        const std::string said = Normalised(one.err);
        size_t at = 0;
        for (const std::string& text : c.said) {
            const size_t found = said.find(text, at);
            EXPECT_NE(found, std::string::npos) << "\"" << text << "\" in order in:\n" << said;
            if (found != std::string::npos) at = found + text.size();
        }
        // Whatever came out of the extractions is whole; the existing file was kept.
        if (c.args[0] == "extract") {
            if (std::find(c.args.begin(), c.args.end(), "--keep-existing") != c.args.end()) {
                EXPECT_EQ(Read("out/one.txt"), "kept");
            }
            if (Exists("out/three.bin")) {
                EXPECT_EQ(Read("out/three.bin"), Read("three.bin"));
            }
        }
    }
}

}  // namespace
