// Each exit code, from the situations that lead to it; and Ctrl-C in the middle of a
// worker, which ends the run through the core's cancel path.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "sealvane_fixture.h"

namespace {

// One command line, the exit code it must end with, a piece of stderr to look for, and whether
// a.enc must keep its bytes.
struct ExitCase {
    const char* what;
    std::vector<std::string> args;  // "{pw}" stands for the pass-phrase file
    int code;
    const char* errorPart;  // a piece of stderr ("" = stderr may say anything)
    bool archiveUnchanged = true;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.what; }

class CliExitCode : public SealvaneTest, public ::testing::WithParamInterface<ExitCase> {
protected:
    void SetUp() override {
        // Every case runs against the same fixtures: a good a.enc of 3000 text bytes, a text file
        // and an empty file. It also gets the last 25 bytes of the archive, the archive less its
        // last 10 bytes, two copies with one bit changed, and a folder named like an archive.
        SealvaneTest::SetUp();
        Write("a.txt", TextBytes(3000));
        CreateArchive("a.enc", {"a.txt"});
        const std::string archive = Read("a.enc");
        Write("notes.txt", TextBytes(200));
        Write("empty.enc", "");
        Write("short.enc", archive.substr(archive.size() - 25));
        Write("truncated.enc", archive.substr(0, archive.size() - 10));
        std::string flipped = archive;
        // Flips the lowest bit of the middle byte; an archive of 1000 bytes would change at index
        // 500.
        flipped[flipped.size() / 2] ^= 0x01;
        Write("flipped.enc", flipped);
        std::string retail = archive;
        retail[retail.size() - 1] ^= 0x80;  // the stored fingerprint itself
        Write("badprint.enc", retail);
        ASSERT_EQ(::mkdir(Path("folder.enc").c_str(), 0755), 0);
    }
};

TEST_P(CliExitCode, Is) {
    const ExitCase& c = GetParam();
    std::vector<std::string> args;
    // Only an argument that is exactly "{pw}" is replaced by the pass-phrase file's path.
    for (const std::string& a : c.args) args.push_back(a == "{pw}" ? PassFile() : a);
    const std::string before = Read("a.enc");
    const ProcessResult r = Run(args);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    // An empty errorPart skips the stderr check.
    if (*c.errorPart) {
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    }
    // Any failing code must leave stdout empty and create no out folder.
    if (c.code != 0) {
        EXPECT_EQ(r.out, "") << "nothing on stdout after a failure";
        EXPECT_FALSE(Exists("out")) << "nothing extracted";
    }
    if (c.archiveUnchanged) {
        EXPECT_EQ(Read("a.enc"), before);
    }
    // Checked on success and failure alike: the tmp folder must hold no working files after the
    // run.
    EXPECT_EQ(Snapshot("tmp"), std::vector<std::string>{}) << "no working files left";
}

// Usage errors give 2, and missing or unusable paths and unknown names give 1. A wrong pass phrase
// gives 3, and anything that is not an intact archive gives 4. remove with "a.txt" and "A.TXT"
// fails as a whole even though a.txt exists, and a.enc stays unchanged. The wrong-pass-phrase case
// uses notes.txt as the pass-phrase file, so its first line is the wrong phrase.
INSTANTIATE_TEST_SUITE_P(
    Table, CliExitCode,
    ::testing::Values(
        ExitCase{"help", {"--help"}, 0, ""},
        ExitCase{"list", {"list", "--passphrase-file", "{pw}", "a.enc"}, 0, ""},
        ExitCase{"no_command", {}, 2, "sealvane: no command given"},
        ExitCase{"unknown_command", {"pack", "a.enc"}, 2, "unknown command"},
        ExitCase{"option_of_another_command", {"verify", "--output", "x", "a.enc"}, 2, "does not apply"},
        ExitCase{"missing_path", {"create", "--passphrase-file", "{pw}", "new.enc", "nope.txt"}, 1,
                 "sealvane: cannot open nope.txt: No such file or directory"},
        ExitCase{"missing_archive", {"list", "--passphrase-file", "{pw}", "nope.enc"}, 1, "cannot open"},
        ExitCase{"archive_is_a_folder", {"verify", "folder.enc"}, 1, "is not a file"},
        ExitCase{"create_over_an_archive", {"create", "--passphrase-file", "{pw}", "a.enc", "notes.txt"}, 1,
                 "exists already (--overwrite replaces it)"},
        ExitCase{"extract_unknown_name", {"extract", "--passphrase-file", "{pw}", "-o", "out", "a.enc", "b.txt"},
                 1, "no file b.txt in a.enc"},
        ExitCase{"remove_unknown_name", {"remove", "--passphrase-file", "{pw}", "a.enc", "a.txt", "A.TXT"}, 1,
                 "no file A.TXT"},
        ExitCase{"remove_a_folder_part", {"remove", "--passphrase-file", "{pw}", "a.enc", "/a.txt"}, 1, "no file"},
        ExitCase{"wrong_pass_phrase", {"extract", "--passphrase-file", "notes.txt", "-o", "out", "a.enc"}, 3,
                 "Sorry,Incorrect passphrase"},
        ExitCase{"text_file_list", {"list", "--passphrase-file", "{pw}", "notes.txt"}, 4, "Not a valid Encrypted File"},
        ExitCase{"text_file_verify", {"verify", "notes.txt"}, 4, "Not a valid Encrypted File"},
        ExitCase{"text_file_extract", {"extract", "--passphrase-file", "{pw}", "-o", "out", "notes.txt"}, 4, ""},
        ExitCase{"empty_file", {"verify", "empty.enc"}, 4, "Not a valid Encrypted File"},
        ExitCase{"short_file", {"verify", "short.enc"}, 4, "Not a valid Encrypted File"},
        ExitCase{"truncated", {"list", "--passphrase-file", "{pw}", "truncated.enc"}, 4, ""},
        ExitCase{"flipped_byte_verify", {"verify", "flipped.enc"}, 4, "File had been corrupted"},
        ExitCase{"flipped_byte_extract", {"extract", "--passphrase-file", "{pw}", "-o", "out", "flipped.enc"}, 4,
                 "File had been corrupted"},
        ExitCase{"changed_fingerprint_add", {"add", "--passphrase-file", "{pw}", "badprint.enc", "notes.txt"}, 4,
                 "File had been corrupted"}));

// Another program holding the lock file beside the archive (".<name>.lock") for the whole
// wait: a change fails as a plain failure, and nothing changes.
TEST_F(SealvaneTest, ALockedArchiveFailsAndStaysAsItWas) {
    Write("a.txt", "a");
    Write("c.txt", "c");
    CreateArchive("a.enc", {"a.txt", "c.txt"});
    const std::string before = Read("a.enc");
    Write("b.txt", "b");
    // flock with LOCK_NB takes the lock at once or the assert fails. The descriptor keeps the lock
    // until it is closed after both runs.
    const int lock = ::open(Path(".a.enc.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    // One add and one remove. The add asks to delete b.txt, which must still be there at the end.
    const std::vector<std::vector<std::string>> changes = {
        {"add", "--passphrase-file", PassFile(), "--delete-originals", "a.enc", "b.txt"},
        {"remove", "--passphrase-file", PassFile(), "a.enc", "c.txt"},
    };
    for (const auto& args : changes) {
        SCOPED_TRACE(args[0]);
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        // A locked archive is a plain failure (1) with its own message, and no success text may
        // follow it.
        EXPECT_NE(r.err.find("a.enc is being changed by another program; try again"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("successfully"), std::string::npos) << r.err;
        EXPECT_EQ(Read("a.enc"), before);
        EXPECT_EQ(Snapshot("tmp"), std::vector<std::string>{}) << "no working files left";
    }
    ::close(lock);
    EXPECT_EQ(Read("b.txt"), "b") << "the original of a failed run stays";
}

// list and verify only read the archive: they work where no work folder can be made,
// where extract (which needs one) cannot.
TEST_F(SealvaneTest, ListAndVerifyNeedNoWorkFolder) {
    Write("a.txt", "alpha");
    CreateArchive("a.enc", {"a.txt"});
    // An empty regular file is set as TMPDIR, so no work folder can be made below it.
    Write("not-a-folder", "");
    auto runWithoutTemp = [this](const std::vector<std::string>& args) {
        ProcessSpec spec;
        spec.args = args;
        spec.environment.emplace("TMPDIR", Path("not-a-folder"));
        return Run(spec);
    };
    const ProcessResult listed = runWithoutTemp({"list", "--passphrase-file", PassFile(), "a.enc"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    ASSERT_EQ(ParseList(listed.out).size(), 1u) << listed.out;
    EXPECT_EQ(ParseList(listed.out)[0].name, "a.txt");
    const ProcessResult verified = runWithoutTemp({"verify", "a.enc"});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    const ProcessResult extracted = runWithoutTemp({"extract", "--passphrase-file", PassFile(), "-o", "out", "a.enc"});
    // extract reports that the temp folder could not be made and fails with 1, not with a damage
    // code.
    EXPECT_EQ(extracted.exitCode, 1);
    EXPECT_NE(extracted.err.find("Couldn't Create Temp Folder"), std::string::npos) << extracted.err;
}

TEST_F(SealvaneTest, HelpDocumentsEveryExitCode) {
    const ProcessResult r = Run(std::vector<std::string>{"--help"});
    ASSERT_EQ(r.exitCode, 0);
    // The help text must hold the six code lines, with two spaces after each code.
    for (const char* line : {"0  success", "1  failure", "2  usage error", "3  wrong pass phrase",
                             "4  damaged archive, or not an archive", "5  cancelled"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    for (const char* command : {"sealvane create", "sealvane list", "sealvane extract", "sealvane add",
                                "sealvane remove", "sealvane verify"})
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
    const ProcessResult v = Run(std::vector<std::string>{"--version"});
    EXPECT_EQ(v.exitCode, 0);
    // The --version output must begin with "sealvane ".
    EXPECT_EQ(v.out.rfind("sealvane ", 0), 0u) << v.out;
}

// True while some file below folder has a name ending in suffix.
bool WorkingFileBelow(const std::string& folder, const std::string& suffix) {
    // folder must end with a slash, since names are appended to it directly, as in the recursive
    // call.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // A name matches when its last suffix.size() bytes equal suffix. Otherwise a subfolder is
        // searched in turn, and the loop stops at the first match.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found = true;
        else if (e->d_type == DT_DIR && WorkingFileBelow(folder + name + "/", suffix))
            found = true;
        if (found) break;
    }
    ::closedir(dir);
    return found;
}

// Ctrl-C as soon as a working file with this suffix shows up in the work folder.
ProcessSpec InterruptWhenWorking(const std::string& tmp, const std::string& suffix, bool* sent) {
    ProcessSpec spec;
    // The hook receives the child's pid. The flag makes sure SIGINT is sent only once, and sent
    // must outlive the run since the lambda holds the pointer.
    spec.whileRunning = [tmp, suffix, sent](pid_t pid) {
        if (!*sent && WorkingFileBelow(tmp, suffix)) {
            ::kill(pid, SIGINT);
            *sent = true;
        }
    };
    return spec;
}

TEST_F(SealvaneTest, CtrlCDuringCreationCancelsAndWritesNothing) {
    // 8u << 20 is 8,388,608 bytes of pattern data.
    const std::string big = PatternBytes(8u << 20, 5);
    Write("big.bin", big);
    Write("small.txt", "small");
    bool sent = false;
    // The signal goes once a ".gz" file, a compressed working file, appears below the work folder.
    ProcessSpec spec = InterruptWhenWorking(TempFolder(), ".gz", &sent);
    spec.args = {"create", "--passphrase-file", PassFile(), "--delete-originals", "c.enc", "big.bin", "small.txt"};
    const ProcessResult r = Run(spec);
    // Without the signal the run would just finish, and the checks below would test nothing.
    ASSERT_TRUE(sent) << "the work folder never showed a compressed file";
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_NE(r.err.find("sealvane: Process canceled by user.."), std::string::npos) << r.err;
    // No archive is left, and --delete-originals did not remove either original.
    EXPECT_FALSE(Exists("c.enc"));
    EXPECT_EQ(Read("big.bin"), big) << "originals stay";
    EXPECT_EQ(Read("small.txt"), "small");
    EXPECT_EQ(Snapshot("tmp"), std::vector<std::string>{}) << "working files removed";
}

TEST_F(SealvaneTest, CtrlCDuringExtractionCancels) {
    Write("big.bin", PatternBytes(8u << 20, 6));
    // Stored without compression; during extraction the watched suffix is ".~en" rather than
    // ".gz".
    CreateArchive("c.enc", {"big.bin"}, {"--no-compress"});
    bool sent = false;
    ProcessSpec spec = InterruptWhenWorking(TempFolder(), ".~en", &sent);
    spec.args = {"extract", "--passphrase-file", PassFile(), "-o", "out", "c.enc"};
    const ProcessResult r = Run(spec);
    ASSERT_TRUE(sent);
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_NE(r.err.find("sealvane: Process canceled by user.."), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot("tmp"), std::vector<std::string>{});
    EXPECT_EQ(Run({"verify", "c.enc"}).exitCode, 0) << "the archive is untouched";
}

TEST_F(SealvaneTest, TerminationRequestCancelsLikeCtrlC) {
    Write("big.bin", PatternBytes(8u << 20, 8));
    bool sent = false;
    ProcessSpec spec;
    // sent is captured by reference, which holds because Run returns before this test ends.
    // SIGTERM takes the place of SIGINT.
    spec.whileRunning = [this, &sent](pid_t pid) {
        if (!sent && WorkingFileBelow(TempFolder(), ".gz")) {
            ::kill(pid, SIGTERM);
            sent = true;
        }
    };
    spec.args = {"create", "--passphrase-file", PassFile(), "t.enc", "big.bin"};
    const ProcessResult r = Run(spec);
    ASSERT_TRUE(sent);
    // Ends like Ctrl-C: code 5, no t.enc and an empty tmp folder.
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_FALSE(Exists("t.enc"));
    EXPECT_EQ(Snapshot("tmp"), std::vector<std::string>{}) << "working files removed";
}

TEST_F(SealvaneTest, CtrlCDuringAddLeavesTheArchiveAsItWas) {
    Write("a.txt", "a");
    CreateArchive("c.enc", {"a.txt"});
    const std::string before = Read("c.enc");
    Write("big.bin", PatternBytes(8u << 20, 7));
    bool sent = false;
    ProcessSpec spec = InterruptWhenWorking(TempFolder(), ".gz", &sent);
    spec.args = {"add", "--passphrase-file", PassFile(), "c.enc", "big.bin"};
    const ProcessResult r = Run(spec);
    ASSERT_TRUE(sent);
    EXPECT_EQ(r.exitCode, 5) << r.err;
    // add says "Execution canceled" where create and extract say "Process canceled".
    EXPECT_NE(r.err.find("sealvane: Execution canceled by user.."), std::string::npos) << r.err;
    // The archive keeps its bytes, and big.bin stays since no deletion was asked.
    EXPECT_EQ(Read("c.enc"), before);
    EXPECT_TRUE(Exists("big.bin"));
}

}  // namespace
