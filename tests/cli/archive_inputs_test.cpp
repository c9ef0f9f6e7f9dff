// What a run takes as input and where it writes: the archive among its own files, a folder
// in the way of an extracted file, an unreadable folder, items the format cannot keep.
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/files.h"
#include "sealvane_fixture.h"

namespace {

namespace fs = std::filesystem;

// Every file below the folder with its contents (relative paths).
std::map<std::string, std::string> FilesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder, or an entry that fails
    // mid-walk, from throwing out of the test.
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // is_regular_file follows links, so the is_symlink check keeps a link to a file from being
        // counted as a file of its own.
        if (it->is_regular_file(error) && !it->is_symlink(error))
            files[fs::relative(it->path(), root, error).string()] = ReadFile(it->path().string());
    }
    return files;
}

// One run in which the archive D/data.enc lies inside a folder it takes, or is named as its own
// input.
struct SelfInputCase {
    const char* why;
    std::vector<std::string> prepare;  // a sealvane run before the one looked at ("" = none)
    std::vector<std::string> run;
    // 0 where the run must go ahead; 1 where it must be refused.
    int exitCode;
};

// Makes gtest show the case's why text in failure messages in place of the raw bytes of the
// struct.
void PrintTo(const SelfInputCase& c, std::ostream* os) { *os << c.why; }

class ArchiveAmongItsFiles : public SealvaneTest, public ::testing::WithParamInterface<SelfInputCase> {};

// With Delete Original on, afterwards every file is in the archive or still on disk, and
// the archive is whole.
TEST_P(ArchiveAmongItsFiles, EveryFileIsKeptSomewhere) {
    const SelfInputCase& c = GetParam();
    Write("outside.txt", "outside\n" + TextBytes(5000));
    auto withPass = [this](std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--passphrase-file", PassFile()});
        return args;
    };
    Write("D/one.txt", TextBytes(7000));
    Write("D/sub/two.bin", PatternBytes(20000, 3));
    // The prepare run puts an archive into D beforehand, so during the run under test the archive
    // is one of D's own files.
    if (!c.prepare.empty()) {
        const ProcessResult prepared = Run(withPass(c.prepare));
        ASSERT_EQ(prepared.exitCode, 0) << prepared.err;
    }
    // Taken after the prepare run, so it holds exactly the files the run with delete originals
    // could remove; data.enc is left out because it is the archive and is checked on its own.
    std::map<std::string, std::string> originals = FilesBelow(Path("D/"));
    originals.erase("data.enc");
    // With no prepare run the archive does not exist yet; this value is only compared below when
    // exitCode is not 0, and the table gives that only to cases that have a prepare run.
    const std::string archiveBefore = Read("D/data.enc");

    const ProcessResult r = Run(withPass(c.run));
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Whether the run went ahead or was refused, the archive must still be there and pass verify,
    // which needs no pass phrase.
    ASSERT_TRUE(Exists("D/data.enc"));
    const ProcessResult verify = Run({"verify", "D/data.enc"});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    if (c.exitCode != 0) {
        EXPECT_EQ(Read("D/data.enc"), archiveBefore) << "a refused run changed the archive";
    }

    // Extraction keeps the stored paths, so D/one.txt lands at out/D/one.txt; that is why the
    // lookup below prefixes "D/".
    const ProcessResult extract = Run({"extract", "--passphrase-file", PassFile(), "-o", "out", "D/data.enc"});
    EXPECT_EQ(extract.exitCode, 0) << extract.err;
    const std::map<std::string, std::string> extracted = FilesBelow(Path("out/"));
    for (const auto& [relative, content] : originals) {
        // A file counts as kept if it is still on disk unchanged or comes back from the archive
        // with the same bytes; either one is enough.
        const bool onDisk = Read("D/" + relative) == content && Exists("D/" + relative);
        const auto found = extracted.find("D/" + relative);
        const bool archived = found != extracted.end() && found->second == content;
        EXPECT_TRUE(onDisk || archived) << relative << " is lost";
    }
    // The archive never holds itself.
    for (const auto& [relative, content] : extracted) EXPECT_EQ(relative.find("data.enc"), std::string::npos);
}

// The first three take the folder that holds the archive and must succeed; the last two name the
// archive itself as input and must be refused, leaving it byte for byte as it was.
const SelfInputCase kSelfInputCases[] = {
    {"create inside the folder it takes", {}, {"create", "--delete-originals", "D/data.enc", "D"}, 0},
    {"create over an archive inside the folder it takes",
     {"create", "D/data.enc", "outside.txt"},
     {"create", "--overwrite", "--delete-originals", "D/data.enc", "D"},
     0},
    {"add the folder holding the archive",
     {"create", "D/data.enc", "outside.txt"},
     {"add", "--delete-originals", "D/data.enc", "D"},
     0},
    {"create over the archive from the archive itself",
     {"create", "D/data.enc", "outside.txt"},
     {"create", "--overwrite", "--delete-originals", "D/data.enc", "D/data.enc"},
     1},
    {"add the archive to itself",
     {"create", "D/data.enc", "outside.txt"},
     {"add", "--delete-originals", "D/data.enc", "D/data.enc"},
     1},
};

// Names the instances Case0 to Case4, because the why texts hold spaces, which gtest does not
// accept in test names.
INSTANTIATE_TEST_SUITE_P(SelfInput, ArchiveAmongItsFiles, ::testing::ValuesIn(kSelfInputCases),
                         [](const ::testing::TestParamInfo<SelfInputCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(SealvaneTest, AFolderInTheWayIsNeitherWrittenIntoNorChanged) {
    Write("a.txt", "plain file\n");
    CreateArchive("a.enc", {"a.txt"}, {"--algorithm", "none", "--no-compress"});
    ASSERT_EQ(::mkdir(Path("out").c_str(), 0755), 0);
    // A folder sits where the extracted file would go; its mode 0750 lets the check at the end
    // show that its permissions were not touched.
    ASSERT_EQ(::mkdir(Path("out/a.txt").c_str(), 0750), 0);
    Write("out/a.txt/inside", "kept");
    const auto before = Snapshot("out");
    // Both overwrite modes must refuse with exit 1, name out/a.txt, claim no success, and leave
    // the folder and its contents exactly as the snapshot had them.
    for (const char* option : {"--keep-existing", "--overwrite"}) {
        const ProcessResult r = Run({"extract", "--passphrase-file", PassFile(), option, "-o", "out", "a.enc"});
        EXPECT_EQ(r.exitCode, 1) << option;
        EXPECT_NE(r.err.find("out/a.txt"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("successfully"), std::string::npos) << r.err;
        EXPECT_EQ(Snapshot("out"), before) << option;
        struct stat st {};
        ASSERT_EQ(::stat(Path("out/a.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0750u);
    }
}

class UnreadableFolder : public SealvaneTest {
protected:
    // Root reads every folder: the run drops the capabilities that let it, where it has them.
    ProcessResult RunLimited(const std::vector<std::string>& args) {
        ProcessSpec spec;
        // As root, the run goes through setpriv, which drops dac_override and dac_read_search from
        // the bounding set; without them root too is stopped by the mode 0 folder.
        if (geteuid() == 0) {
            spec.program = "/usr/bin/setpriv";
            spec.args = {"--bounding-set", "-dac_override,-dac_read_search", "--", Program()};
        }
        spec.args.insert(spec.args.end(), args.begin(), args.end());
        return Run(spec);
    }
};

TEST_F(UnreadableFolder, StopsCreateAndAddWithItsName) {
    // Root that cannot drop those capabilities would read the folder anyway, so the test has
    // nothing to check.
    if (geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root without setpriv";
    Write("src/readable.txt", "readable");
    Write("src/locked/secret.txt", "secret");
    // Mode 0 makes src/locked unreadable; it is set back to 0700 at the end of the test.
    ASSERT_EQ(::chmod(Path("src/locked").c_str(), 0), 0);
    const ProcessResult create = RunLimited({"create", "--passphrase-file", PassFile(), "a.enc", "src"});
    EXPECT_EQ(create.exitCode, 1);
    EXPECT_NE(create.err.find("src/locked"), std::string::npos) << create.err;
    // A refused create leaves no archive behind, not even a partial one.
    EXPECT_FALSE(Exists("a.enc"));

    Write("first.txt", "first");
    CreateArchive("b.enc", {"first.txt"});
    const std::string before = Read("b.enc");
    const ProcessResult add = RunLimited({"add", "--passphrase-file", PassFile(), "b.enc", "src"});
    EXPECT_EQ(add.exitCode, 1);
    EXPECT_NE(add.err.find("src/locked"), std::string::npos) << add.err;
    // A refused add leaves the existing archive byte for byte as it was.
    EXPECT_EQ(Read("b.enc"), before);
    ::chmod(Path("src/locked").c_str(), 0700);
}

TEST_F(SealvaneTest, ItemsTheFormatCannotKeepAreCountedInOneLine) {
    Write("src/file.txt", "file");
    Write("elsewhere/x.txt", "x");
    // Two links to the same folder, one broken link, one empty folder and one pipe: the message
    // below counts each kind, in the plural for 2 and in the singular for 1.
    ASSERT_EQ(::symlink(Path("elsewhere").c_str(), Path("src/folder-link").c_str()), 0);
    ASSERT_EQ(::symlink(Path("elsewhere").c_str(), Path("src/second-link").c_str()), 0);
    ASSERT_EQ(::symlink(Path("nowhere").c_str(), Path("src/broken").c_str()), 0);
    ASSERT_EQ(::mkdir(Path("src/empty").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(Path("src/pipe").c_str(), 0600), 0);
    const ProcessResult r = Run({"create", "--passphrase-file", PassFile(), "a.enc", "src"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err,
              "sealvane: 2 links to folders, 1 broken link, 1 empty folder and 1 pipe were not stored: an archive "
              "keeps the contents and names of files only.\n");
    const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "a.enc"});
    // Of everything under src, only the regular file is stored.
    const auto lines = ParseList(list.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "src/file.txt");
}

}  // namespace

namespace {

// The sealvane in the lone folder is asked for an .exe archive; the error must give the full path
// of pindrel10.exe, no x.exe may be written, and the input must stay as it was.
TEST_F(SealvaneTest, AMissingPartOfASelfDecryptingExecutableIsNamed) {
    const std::string folder = LoneProgramFolder();
    Write("a.txt", "a");
    ProcessSpec spec;
    spec.program = folder + "sealvane";
    spec.args = {"create", "--passphrase-file", PassFile(), "x.exe", "a.txt"};
    const ProcessResult r = Run(spec);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(folder + "pindrel10.exe is missing"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists("x.exe"));
    EXPECT_EQ(Read("a.txt"), "a");
}

}  // namespace

namespace {

// Links planted below the destination by someone else: at a folder an entry goes into,
// and at an entry's own name. Nothing is written outside the destination.
TEST_F(SealvaneTest, LinksPlantedInTheDestinationAreNeverFollowed) {
    // Two passes, one plain and one compressed and encrypted, each with the same planted links.
    for (const auto& options : std::vector<std::vector<std::string>>{{"--algorithm", "none", "--no-compress"}, {}}) {
        SCOPED_TRACE(options.empty() ? "compressed and encrypted" : "plain");
        std::error_code error;
        // Each pass starts from an empty out, theirs and a.enc, so the first pass's result cannot
        // affect the second.
        fs::remove_all(Path("out"), error);
        fs::remove_all(Path("theirs"), error);
        Write("docs/inner.txt", "inner");
        Write("top.txt", "top");
        fs::remove(Path("a.enc"), error);
        std::vector<std::string> args = {"create", "--passphrase-file", PassFile()};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"a.enc", "docs", "top.txt"});
        ASSERT_EQ(Run(args).exitCode, 0);

        ASSERT_TRUE(plat::CreateFolderTree(Path("theirs")));
        ASSERT_TRUE(plat::CreateFolderTree(Path("out")));
        // out/docs leads into theirs, so writing docs/inner.txt through it would land outside out;
        // out/top.txt leads to theirs/top-target.
        ASSERT_EQ(::symlink(Path("theirs").c_str(), Path("out/docs").c_str()), 0);
        Write("theirs/top-target", "theirs");
        ASSERT_EQ(::symlink(Path("theirs/top-target").c_str(), Path("out/top.txt").c_str()), 0);

        const ProcessResult r =
            Run({"extract", "--passphrase-file", PassFile(), "--overwrite", "-o", "out", "a.enc"});
        // The run must stop with exit 1 and name out/docs, having written nothing into theirs and
        // left top-target's contents alone.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(Path("out/docs")), std::string::npos) << r.err;
        EXPECT_FALSE(Exists("theirs/inner.txt"));
        EXPECT_EQ(Read("theirs/top-target"), "theirs");
        // The link at the file's own name was replaced by the file.
        struct stat st {};
        // lstat, not stat, so the entry at that name is examined itself rather than what a link
        // there would lead to.
        ASSERT_EQ(::lstat(Path("out/top.txt").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(Read("out/top.txt"), "top");
    }
}

}  // namespace
