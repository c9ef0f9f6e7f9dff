// Names through the built sealvane: every file whose name the archive can hold comes back
// byte-identical beside names that meet it, and every other name is refused before
// anything is written, its original kept.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "sealvane_fixture.h"

namespace {

// One file a case writes before its steps run. `extracted` is only read when the case succeeds, so
// every refused case leaves it empty.
struct NamedFile {
    std::string path;       // below the test's folder
    std::string extracted;  // below the output folder, where it comes back
};

// One sealvane run against a.enc. `options` go between the pass phrase file and the archive name,
// and `paths` follow the archive name.
struct Step {
    std::string command;  // "create" or "add"
    std::vector<std::string> options;
    std::vector<std::string> paths;
};

// One table row. `why` becomes the printed case and the test name. When `refused` is set, only the
// last step must fail; every earlier step must still succeed.
struct NameCase {
    const char* why;
    std::vector<NamedFile> files;
    std::vector<Step> steps;
    bool refused;  // the last step refuses
};

// Builds a name of `length` copies of `fill`, for example Long(3) is "nnn". This lets a case hit
// exact byte lengths such as 254 or 255.
std::string Long(size_t length, char fill = 'n') { return std::string(length, fill); }

// A folder path of about 3700 bytes below the test's folder.
std::string DeepFolder() {
    // Each level is 248 letters plus a slash, with a different letter per level ('a' to 'o'). That
    // gives 5 + 15 × 249 = 3740 bytes with no single component over 248.
    std::string path = "deep/";
    for (int i = 0; i < 15; ++i) path += Long(248, static_cast<char>('a' + i)) + "/";
    return path;
}
// 3740 + 5 = 3745 bytes. The case that uses it expects the file back as plain "f.txt" under the
// output folder.
std::string DeepPath() { return DeepFolder() + "f.txt"; }

// kPlain turns off both encryption and compression. kCompressOnly leaves out --no-compress, so
// compression stays on while encryption is off.
const std::vector<std::string> kPlain = {"--algorithm", "none", "--no-compress"};
const std::vector<std::string> kCompressOnly = {"--algorithm", "none"};

// The cases run in this order. Files are written with distinct contents, then each step runs
// against the same a.enc, so an "add" step always meets the archive its "create" made.
const NameCase kNameCases[] = {
    {"x.txt compressed and encrypted, then x.txt.gz encrypted",
     {{"x.txt", "x.txt"}, {"x.txt.gz", "x.txt.gz"}},
     {{"create", {}, {"x.txt"}}, {"add", {"--no-compress"}, {"x.txt.gz"}}},
     false},
    {"x.txt.gz encrypted, then x.txt compressed and encrypted",
     {{"x.txt.gz", "x.txt.gz"}, {"x.txt", "x.txt"}},
     {{"create", {"--no-compress"}, {"x.txt.gz"}}, {"add", {}, {"x.txt"}}},
     false},
    {"x.txt compressed, then x.txt.gz plain: both stored as x.txt.gz",
     {{"x.txt", "x.txt"}, {"x.txt.gz", "x.txt.gz"}},
     {{"create", kCompressOnly, {"x.txt"}}, {"add", kPlain, {"x.txt.gz"}}},
     false},
    {"x.txt.gz plain, then x.txt compressed",
     {{"x.txt.gz", "x.txt.gz"}, {"x.txt", "x.txt"}},
     {{"create", kPlain, {"x.txt.gz"}}, {"add", kCompressOnly, {"x.txt"}}},
     false},
    {"both in one folder, compressed and encrypted",
     {{"src/x.txt", "src/x.txt"}, {"src/x.txt.gz", "src/x.txt.gz"}},
     {{"create", {}, {"src"}}},
     false},
    {"r.txt beside r.txt.~en, encrypted",
     {{"r.txt", "r.txt"}, {"r.txt.~en", "r.txt.~en"}},
     {{"create", {"--no-compress"}, {"r.txt", "r.txt.~en"}}},
     false},
    {"r.txt.~en before r.txt, encrypted",
     {{"r.txt.~en", "r.txt.~en"}, {"r.txt", "r.txt"}},
     {{"create", {"--no-compress"}, {"r.txt.~en", "r.txt"}}},
     false},
    {"a 254-byte name beside a 255-byte name that starts with it",
     {{Long(254), Long(254)}, {Long(254) + "x", Long(254) + "x"}},
     {{"create", kPlain, {Long(254), Long(254) + "x"}}},
     false},
    {"a 255-byte name stored plain", {{Long(255, 'p'), Long(255, 'p')}}, {{"create", kPlain, {Long(255, 'p')}}}, false},
    {"a 248-byte name compressed and encrypted", {{Long(248, 'q'), Long(248, 'q')}}, {{"create", {}, {Long(248, 'q')}}}, false},
    {"a path near the system's limit", {{DeepPath(), "f.txt"}}, {{"create", {}, {DeepPath()}}}, false},
    {"two 255-byte names in different folders",
     {{"one/" + Long(255), ""}, {"two/" + Long(255), ""}},
     {{"create", kPlain, {"one", "two"}}},
     true},
    // With ".gz" and ".~en" these names pass what one folder entry holds: their working
    // files take short stand-ins, the stored names stay whole.
    {"names of 249 to 255 bytes compressed and encrypted",
     {{Long(249, 'w'), Long(249, 'w')}, {Long(252, 'w'), Long(252, 'w')}, {Long(253, 'w'), Long(253, 'w')},
      {Long(255, 'w'), Long(255, 'w')}},
     {{"create", {}, {Long(249, 'w'), Long(252, 'w'), Long(253, 'w'), Long(255, 'w')}}},
     false},
    {"a 255-byte name compressed only, a 254-byte name encrypted only, added",
     {{"first.txt", "first.txt"}, {Long(255, 'c'), Long(255, 'c')}, {Long(254, 'e'), Long(254, 'e')}},
     {{"create", {}, {"first.txt"}}, {"add", kCompressOnly, {Long(255, 'c')}}, {"add", {"--no-compress"}, {Long(254, 'e')}}},
     false},
    {"a 255-byte name at the end of a path near the system's limit",
     {{DeepFolder() + Long(255, 'd'), Long(255, 'd')}},
     {{"create", {}, {DeepFolder() + Long(255, 'd')}}},
     false},
    {"a backslash name alone", {{"a\\b.txt", ""}}, {{"create", {}, {"a\\b.txt"}}}, true},
    {"a backslash name beside its look-alike",
     {{"src/a\\b.txt", ""}, {"src/a/b.txt", ""}},
     {{"create", {}, {"src"}}},
     true},
    {"a backslash name added to an archive",
     {{"first.txt", ""}, {"a\\b.txt", ""}},
     {{"create", {}, {"first.txt"}}, {"add", {}, {"a\\b.txt"}}},
     true},
    {"a tab in a name", {{"tab\there.txt", ""}}, {{"create", {}, {"tab\there.txt"}}}, true},
    {"a line end in a name", {{"two\nlines.txt", ""}}, {{"create", {}, {"two\nlines.txt"}}}, true},
    {"an escape in a name", {{"esc\x1b[1m.txt", ""}}, {{"create", {}, {"esc\x1b[1m.txt"}}}, true},
    {"a name like a drive", {{"c:notes", ""}}, {{"create", kPlain, {"c:notes"}}}, true},
    {"a folder named like a drive", {{"src/d:/x.txt", ""}}, {{"create", {}, {"src"}}}, true},
};

// Lets googletest show a failing case by its `why` text instead of a byte dump of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.why; }

class NameTable : public SealvaneTest, public ::testing::WithParamInterface<NameCase> {};

// Gives every file different contents: the index line, 3000 + 97 × index text bytes, then the path
// itself. For example, index 2 gets 3194 text bytes. Two files swapped on extraction therefore
// never compare equal.
std::string ContentFor(size_t index, const std::string& path) {
    return "file " + std::to_string(index) + "\n" + TextBytes(3000 + 97 * index) + path;
}

TEST_P(NameTable, ComesBackOrIsRefusedBeforeAnythingIsWritten) {
    const NameCase& c = GetParam();
    std::map<std::string, std::string> contents;
    // All files exist before the first step, including those only a later "add" names.
    for (size_t i = 0; i < c.files.size(); ++i) {
        contents[c.files[i].path] = ContentFor(i, c.files[i].path);
        Write(c.files[i].path, contents[c.files[i].path]);
    }

    for (size_t s = 0; s < c.steps.size(); ++s) {
        const Step& step = c.steps[s];
        const bool last = s + 1 == c.steps.size();
        std::vector<std::string> args = {step.command, "--passphrase-file", PassFile()};
        args.insert(args.end(), step.options.begin(), step.options.end());
        // A refused step must keep its originals even when asked to destroy them.
        if (last && c.refused) args.push_back("--delete-originals");
        args.push_back("a.enc");
        args.insert(args.end(), step.paths.begin(), step.paths.end());
        // Taken before each run, so a refused step can be checked to leave a.enc exactly as it
        // was: still absent, or byte for byte unchanged.
        const std::string before = Read("a.enc");
        const bool existed = Exists("a.enc");
        const ProcessResult r = Run(args);
        if (last && c.refused) {
            // A refusal must be exit code 1 with some message on standard error.
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_NE(r.err, "");
            EXPECT_EQ(Exists("a.enc"), existed);
            EXPECT_EQ(Read("a.enc"), before);
        } else {
            // Stops the case at the first failing step, so later steps never run on a missing or
            // half-made archive.
            ASSERT_EQ(r.exitCode, 0) << step.command << ": " << r.err;
        }
    }
    // Checked for every case: refused ones ran with --delete-originals, the rest without it, so
    // every original must still hold its contents.
    for (const auto& file : c.files) EXPECT_EQ(Read(file.path), contents[file.path]) << "original of " << file.path;
    // A refused case has nothing to verify or extract.
    if (c.refused) return;

    const ProcessResult verify = Run({"verify", "a.enc"});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    const ProcessResult extract = Run({"extract", "--passphrase-file", PassFile(), "-o", "out", "a.enc"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    for (const auto& file : c.files) {
        EXPECT_EQ(Read("out/" + file.extracted), contents[file.path]) << file.extracted;
    }
    // Nothing else came out.
    size_t extractedFiles = 0;
    // Snapshot entries ending in '/' are folders and are not counted. The file count must equal
    // the case's file count, so no working or extra file came out beside the expected ones.
    for (const std::string& item : Snapshot("out"))
        if (item.back() != '/') ++extractedFiles;
    EXPECT_EQ(extractedFiles, c.files.size());
}

// googletest names may hold only letters, digits and '_'. Each other character of `why` becomes
// '_', and the index prefix keeps names unique, e.g.
// "0_x_txt_compressed_and_encrypted__then_x_txt_gz_encrypted".
INSTANTIATE_TEST_SUITE_P(Names, NameTable, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             std::string name = std::to_string(info.index) + "_";
                             for (const char* p = info.param.why; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
