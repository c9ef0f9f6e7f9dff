// Archives made, listed, verified and extracted by sealvane: every algorithm with and
// without compression, folders, self-decrypting executables, add and remove.
#include <sys/stat.h>

#include "sealvane_fixture.h"

namespace {

// One parameter set: the spelling passed to --algorithm, the name the list output prints for it
// (they differ only for "none", listed as "NULL"), and whether compression stays on.
struct OptionCase {
    const char* algorithm;   // as given to --algorithm
    const char* listed;      // as 'list' prints it
    bool compress;
};

// Gives each parameter a readable form in test output, e.g. "DES-X_stored" for DES-X with
// --no-compress.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.algorithm << (c.compress ? "_compressed" : "_stored");
}

// Combines the SealvaneTest helpers with an OptionCase parameter, so one test body runs for every
// algorithm and compression choice.
class CliRoundTrip : public SealvaneTest, public ::testing::WithParamInterface<OptionCase> {};

// An encrypted entry stores the ciphertext (the plaintext rounded up to a multiple of 8)
// and the 4-byte plaintext length.
size_t EncryptedSize(size_t plaintext) { return (plaintext + 7) / 8 * 8 + 4; }

TEST_P(CliRoundTrip, EveryFileComesBackByteForByte) {
    const OptionCase& c = GetParam();
    // Three inputs cover a text that compresses well, 20000 bytes of patterned data, and a single
    // byte, which still needs a full 8-byte block when encrypted.
    const std::string text = TextBytes(3001), noise = PatternBytes(20000, 1), one = "x";
    Write("src/text.txt", text);
    Write("src/noise.bin", noise);
    Write("src/one", one);
    std::vector<std::string> options = {"--algorithm", c.algorithm};
    if (!c.compress) options.push_back("--no-compress");
    CreateArchive("a.enc", {"src/text.txt", "src/noise.bin", "src/one"}, options);
    // The originals are kept by default.
    EXPECT_EQ(Read("src/noise.bin"), noise);

    // The list output has five tab-separated fields per entry, which ParseList splits into named
    // columns.
    const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "a.enc"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const std::vector<ListLine> lines = ParseList(list.out);
    ASSERT_EQ(lines.size(), 3u) << list.out;  // no header: stdout is no terminal
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"text.txt", text.size()}, {"noise.bin", noise.size()}, {"one", one.size()}};
    // Entries stored with "none" are not encrypted, so their stored size is the plaintext size
    // itself.
    const bool encrypted = std::string(c.listed) != "NULL";
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].name, expected[i].first);
        EXPECT_EQ(lines[i].algorithm, c.listed);
        EXPECT_EQ(lines[i].compressed, c.compress ? "yes" : "no");
        EXPECT_EQ(lines[i].deleteOriginal, "no");
        if (!c.compress) {
            // For stored encrypted entries: text.txt 3001 rounds to 3008 plus 4 is 3012, noise.bin
            // 20000 becomes 20004, and one 1 becomes 8 plus 4, which is 12.
            const size_t size = encrypted ? EncryptedSize(expected[i].second) : expected[i].second;
            EXPECT_EQ(lines[i].size, std::to_string(size)) << lines[i].name;
        }
    }
    if (c.compress) {
        // The compressed 3001-byte text must come in under 750 bytes, which is 3001 / 4 in integer
        // division; the other two sizes are not checked when compressed.
        EXPECT_LT(std::stoul(lines[0].size), text.size() / 4) << "text compresses well";
    }

    // verify is run without a passphrase and must print exactly one line naming the archive.
    const ProcessResult verify = Run({"verify", "a.enc"});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    EXPECT_EQ(verify.out, "a.enc: OK\n");

    const ProcessResult extract = Run({"extract", "--passphrase-file", PassFile(), "--output", "out", "a.enc"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(extract.err, "");
    EXPECT_EQ(Read("out/text.txt"), text);
    EXPECT_EQ(Read("out/noise.bin"), noise);
    EXPECT_EQ(Read("out/one"), one);
    // The names carry no folder part, so the output folder holds exactly the three files.
    EXPECT_EQ(Snapshot("out").size(), 3u);
    // Run points TMPDIR at this folder, so an empty listing shows the program left no work files
    // behind.
    EXPECT_EQ(Snapshot("tmp"), std::vector<std::string>{}) << "the work folder is removed";
}

// Ten instances: the four ciphers and "none", each with and without compression.
INSTANTIATE_TEST_SUITE_P(
    AllOptions, CliRoundTrip,
    ::testing::Values(OptionCase{"DES", "DES", true}, OptionCase{"DES", "DES", false},
                      OptionCase{"DES-X", "DES-X", true}, OptionCase{"DES-X", "DES-X", false},
                      OptionCase{"3DES", "3DES", true}, OptionCase{"3DES", "3DES", false},
                      OptionCase{"2DES", "2DES", true}, OptionCase{"2DES", "2DES", false},
                      OptionCase{"none", "NULL", true}, OptionCase{"none", "NULL", false}));

// A create with no options must give 3DES, compression on, and the original kept in place.
TEST_F(SealvaneTest, DefaultsAre3DesCompressedOriginalKept) {
    Write("a.txt", TextBytes(500));
    CreateArchive("a.enc", {"a.txt"});
    const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "a.enc"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const auto lines = ParseList(list.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].algorithm, "3DES");
    EXPECT_EQ(lines[0].compressed, "yes");
    EXPECT_EQ(lines[0].deleteOriginal, "no");
    EXPECT_TRUE(Exists("a.txt"));
}

// Given "src/docs/", entries are named from "docs" down; the src part of the path is not stored.
TEST_F(SealvaneTest, FoldersKeepTheirOwnNameAndSubFolders) {
    Write("src/docs/notes.txt", "notes");
    Write("src/docs/2000/report.doc", TextBytes(4000));
    Write("src/docs/2000/q1/deep name.txt", "deep");
    // The empty folder is made directly because Write only creates files and their parent folders.
    ASSERT_TRUE(::mkdir(Path("src/docs/empty").c_str(), 0755) == 0);
    Write("single.txt", "single");
    // A trailing separator does not change the folder's name. The empty folder is left
    // out, in one line that says so.
    const ProcessResult create =
        Run({"create", "--passphrase-file", PassFile(), "a.enc", "single.txt", "src/docs/"});
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(create.err,
              "sealvane: 1 empty folder was not stored: an archive keeps the contents and names of files only.\n");

    const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "a.enc"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::vector<std::string> names;
    for (const auto& line : ParseList(list.out)) names.push_back(line.name);
    // Sorted before comparing so the test does not rely on the order in which folder contents are
    // stored.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"docs/2000/q1/deep name.txt", "docs/2000/report.doc",
                                               "docs/notes.txt", "single.txt"}));

    // Names as 'list' prints them select what is extracted.
    const ProcessResult some = Run({"extract", "--passphrase-file", PassFile(), "-o", "some", "a.enc",
                                    "docs/2000/q1/deep name.txt", "single.txt"});
    ASSERT_EQ(some.exitCode, 0) << some.err;
    // Snapshot counts folders as well as files: docs/, docs/2000/, docs/2000/q1/ and the two
    // selected files make 5.
    EXPECT_EQ(Snapshot("some").size(), 5u);  // docs/, docs/2000/, docs/2000/q1/, two files
    EXPECT_EQ(Read("some/docs/2000/q1/deep name.txt"), "deep");
    EXPECT_EQ(Read("some/single.txt"), "single");
    EXPECT_FALSE(Exists("some/docs/notes.txt"));

    // The default destination is the current folder.
    ProcessSpec spec;
    // With no -o, the program runs from the empty folder "here", so the archive is given as an
    // absolute path through Path.
    spec.args = {"extract", "--passphrase-file", PassFile(), Path("a.enc")};
    ASSERT_TRUE(::mkdir(Path("here").c_str(), 0755) == 0);
    spec.workingFolder = Path("here");
    const ProcessResult all = Run(spec);
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(Read("here/docs/2000/report.doc"), TextBytes(4000));
    EXPECT_EQ(Read("here/docs/notes.txt"), "notes");
    EXPECT_EQ(Read("here/single.txt"), "single");
}

TEST_F(SealvaneTest, SelfDecryptingExecutableRoundTrip) {
    // The stub is read from the folder of the program actually run, so the comparison uses the
    // exact bytes that program places first.
    const std::string program = ExeCapableProgram();
    const std::string stub = ReadFile(program.substr(0, program.rfind('/') + 1) + "pindrel10.exe");
    ASSERT_FALSE(stub.empty());
    Write("src/a.txt", TextBytes(2000));
    Write("src/b.bin", PatternBytes(9000, 2));
    ProcessSpec create;
    create.program = program;
    create.args = {"create", "--passphrase-file", PassFile(), "--algorithm", "DES-X", "x.exe", "src"};
    const ProcessResult made = Run(create);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string bytes = Read("x.exe");
    // The output must be longer than the stub, because the archive follows it.
    ASSERT_GT(bytes.size(), stub.size());
    EXPECT_EQ(bytes.substr(0, stub.size()), stub) << "the stub comes first";
    struct stat st {};
    ASSERT_EQ(::stat(Path("x.exe").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "the executable stays runnable";

    // Reading needs no stub: the built sealvane lists and extracts it from its end.
    const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "x.exe"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::vector<std::string> names;
    for (const auto& line : ParseList(list.out)) {
        names.push_back(line.name);
        EXPECT_EQ(line.algorithm, "DES-X");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"src/a.txt", "src/b.bin"})) << "the libraries are not listed";
    // verify needs no passphrase for the executable form either.
    EXPECT_EQ(Run({"verify", "x.exe"}).exitCode, 0);

    const ProcessResult extract = Run({"extract", "--passphrase-file", PassFile(), "-o", "out", "x.exe"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    // Only src/ and its two files appear; the extra library files carried in the executable are
    // not extracted.
    EXPECT_EQ(Snapshot("out").size(), 3u);  // src/ and its two files
    EXPECT_EQ(Read("out/src/a.txt"), TextBytes(2000));
    EXPECT_EQ(Read("out/src/b.bin"), PatternBytes(9000, 2));
    EXPECT_FALSE(Exists("out/vaskorn10.dll"));
    EXPECT_FALSE(Exists("out/Compression.dll"));

    // Extracting a single entry still recreates its folder, so "one" holds src/ and b.bin: two
    // items.
    const ProcessResult one = Run({"extract", "--passphrase-file", PassFile(), "-o", "one", "x.exe", "src/b.bin"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(Snapshot("one").size(), 2u);
    EXPECT_EQ(Read("one/src/b.bin"), PatternBytes(9000, 2));
}

TEST_F(SealvaneTest, ExeNeedsItsStubBesideTheProgram) {
    // LoneProgramFolder copies the program and its libraries without the stub, so making an .exe
    // must fail.
    const std::string lone = LoneProgramFolder();  // no stub beside it
    Write("a.txt", "a");
    ProcessSpec spec;
    spec.program = lone + "sealvane";
    spec.args = {"create", "--passphrase-file", PassFile(), "x.exe", "a.txt"};
    const ProcessResult r = Run(spec);
    // The failure must use exit code 1, name the full stub path it searched for, write no output
    // file, and leave the input unchanged.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("sealvane: Couldn't create"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(lone + "pindrel10.exe"), std::string::npos) << "names the stub it looked for: " << r.err;
    EXPECT_FALSE(Exists("x.exe"));
    EXPECT_EQ(Read("a.txt"), "a");
}

TEST_F(SealvaneTest, AddAndRemoveKeepTheArchiveValid) {
    Write("a.txt", TextBytes(1000));
    Write("b.txt", "bee");
    Write("more/c.txt", "sea");
    Write("more/sub/d.bin", PatternBytes(3000, 4));
    // a.txt goes in with the defaults first, so the later checks can tell that add's options apply
    // only to new entries.
    CreateArchive("a.enc", {"a.txt"});

    // b.txt and the folder "more" add three entries; with --delete-originals, each file is removed
    // after it is stored.
    const ProcessResult add = Run({"add", "--passphrase-file", PassFile(), "--algorithm", "2DES", "--no-compress",
                                   "--delete-originals", "a.enc", "b.txt", "more"});
    ASSERT_EQ(add.exitCode, 0) << add.err;
    EXPECT_FALSE(Exists("b.txt")) << "an original marked for deletion is destroyed once it is stored";
    EXPECT_FALSE(Exists("more/sub/d.bin"));

    ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "a.enc"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    auto lines = ParseList(list.out);
    ASSERT_EQ(lines.size(), 4u) << list.out;
    // The first entry keeps 3DES and no deletion mark; every added entry carries 2DES, no
    // compression and the deletion mark.
    EXPECT_EQ(lines[0].name, "a.txt");
    EXPECT_EQ(lines[0].algorithm, "3DES");
    EXPECT_EQ(lines[0].deleteOriginal, "no");
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].algorithm, "2DES") << lines[i].name;
        EXPECT_EQ(lines[i].compressed, "no") << lines[i].name;
        EXPECT_EQ(lines[i].deleteOriginal, "yes") << lines[i].name;
    }
    EXPECT_EQ(Run({"verify", "a.enc"}).exitCode, 0);

    // Removing one entry from each add leaves b.txt and more/sub/d.bin in their original order,
    // and the archive must still verify.
    const ProcessResult remove = Run({"remove", "--passphrase-file", PassFile(), "a.enc", "a.txt", "more/c.txt"});
    ASSERT_EQ(remove.exitCode, 0) << remove.err;
    EXPECT_NE(remove.err.find("sealvane: Archive has been successfully Modified"), std::string::npos);
    EXPECT_EQ(Run({"verify", "a.enc"}).exitCode, 0);
    list = Run({"list", "--passphrase-file", PassFile(), "a.enc"});
    lines = ParseList(list.out);
    ASSERT_EQ(lines.size(), 2u) << list.out;
    EXPECT_EQ(lines[0].name, "b.txt");
    EXPECT_EQ(lines[1].name, "more/sub/d.bin");

    const ProcessResult extract = Run({"extract", "--passphrase-file", PassFile(), "-o", "out", "a.enc"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(Read("out/b.txt"), "bee");
    EXPECT_EQ(Read("out/more/sub/d.bin"), PatternBytes(3000, 4));
    // b.txt, more/, more/sub/ and d.bin make four items; more/c.txt was removed from the archive
    // and does not come back.
    EXPECT_EQ(Snapshot("out").size(), 4u);
}

TEST_F(SealvaneTest, CreateWithDeleteOriginalsDestroysThemOnlyWhenStored) {
    Write("keep/a.txt", "alpha");
    Write("keep/b.txt", "beta");
    // The files inside the given folder are deleted once stored, and extraction must still bring
    // back both of them under keep/.
    CreateArchive("a.enc", {"keep"}, {"--delete-originals"});
    EXPECT_FALSE(Exists("keep/a.txt"));
    EXPECT_FALSE(Exists("keep/b.txt"));
    const ProcessResult extract = Run({"extract", "--passphrase-file", PassFile(), "-o", "out", "a.enc"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(Read("out/keep/a.txt"), "alpha");
    EXPECT_EQ(Read("out/keep/b.txt"), "beta");
}

// Both paths would be stored as same.txt, so create must exit with 1. It must write no archive
// and, although --delete-originals is given, leave both originals untouched.
TEST_F(SealvaneTest, DuplicateNamesStopCreateBeforeAnythingIsWritten) {
    Write("one/same.txt", "1");
    Write("two/same.txt", "2");
    const ProcessResult r = Run({"create", "--passphrase-file", PassFile(), "--delete-originals", "a.enc",
                                 "one/same.txt", "two/same.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("The file with the same name is already existing in the list"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists("a.enc"));
    EXPECT_EQ(Read("one/same.txt"), "1");
    EXPECT_EQ(Read("two/same.txt"), "2");
}

// Three runs against the same existing file: the default without a terminal keeps it and reports
// that on stderr, --keep-existing keeps it, and --overwrite replaces it with the archived bytes.
TEST_F(SealvaneTest, OverwritePolicies) {
    Write("a.txt", "archived");
    CreateArchive("a.enc", {"a.txt"});
    Write("out/a.txt", "already here");

    // No terminal and no option: existing files are kept, and the person is told.
    ProcessResult r = Run({"extract", "--passphrase-file", PassFile(), "-o", "out", "a.enc"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("a.txt exists already; kept"), std::string::npos) << r.err;
    EXPECT_EQ(Read("out/a.txt"), "already here");

    r = Run({"extract", "--passphrase-file", PassFile(), "--keep-existing", "-o", "out", "a.enc"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Read("out/a.txt"), "already here");

    r = Run({"extract", "--passphrase-file", PassFile(), "--overwrite", "-o", "out", "a.enc"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Read("out/a.txt"), "archived");
}

// The same policy holds for entries stored with no cipher and no compression; the second run
// selects a.txt by name and overwrites it.
TEST_F(SealvaneTest, PlainEntriesFollowTheOverwritePolicyToo) {
    Write("a.txt", "archived");
    CreateArchive("a.enc", {"a.txt"}, {"--algorithm", "none", "--no-compress"});
    Write("out/a.txt", "already here");
    ProcessResult r = Run({"extract", "--passphrase-file", PassFile(), "-o", "out", "a.enc"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Read("out/a.txt"), "already here");
    r = Run({"extract", "--passphrase-file", PassFile(), "--overwrite", "-o", "out", "a.enc", "a.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Read("out/a.txt"), "archived");
}

}  // namespace
