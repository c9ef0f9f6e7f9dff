/*
 * Provides helpers for the command-line tests: sample text, line splitting, parsing of the list
 * output, and the SealvaneTest fixture. The fixture runs the built program from the test's root
 * folder, with TMPDIR pointing at a temp folder, and SetUp writes the passphrase file the tests
 * pass in. Run fills in the default program and folder and records a failure on a timeout or a
 * signal, but still returns the result. LoneProgramFolder and ExeCapableProgram copy the program
 * into its own folder when a test needs control over what sits beside it.
 */
#include "sealvane_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "platform/files.h"

namespace fs = std::filesystem;

// Repeats one fixed sentence and cuts the result to exactly length bytes, so TextBytes(3001)
// usually ends mid-sentence; the repetition is what makes it compress well.
std::string TextBytes(size_t length) {
    static const std::string words = "the quick brown fox jumps over the lazy dog, again and again.\n";
    std::string text;
    while (text.size() < length) text += words;
    text.resize(length);
    return text;
}

// Splits on '\n'; a final newline adds no empty line, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Splits every line on tabs; a line that does not have exactly five fields fails the current test,
// but it is still padded or cut to five, so callers can index all fields.
std::vector<ListLine> ParseList(const std::string& out) {
    std::vector<ListLine> lines;
    for (const std::string& line : Lines(out)) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        EXPECT_EQ(fields.size(), 5u) << line;
        fields.resize(5);
        lines.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return lines;
}

std::string SealvaneTest::Program() {
    return std::string(SEALVANE_BIN_DIR) + "/sealvane";
}

void SealvaneTest::SetUp() {
    ASSERT_FALSE(Root().empty());
    ASSERT_TRUE(plat::CreateFolderTree(TempFolder()));
    Write("pw", std::string(kPassPhrase) + "\n");
}

// emplace keeps any TMPDIR the caller already set; the default program and working folder are
// filled in only when empty.
ProcessResult SealvaneTest::Run(ProcessSpec spec) {
    if (spec.program.empty()) spec.program = Program();
    if (spec.workingFolder.empty()) spec.workingFolder = Root();
    spec.environment.emplace("TMPDIR", TempFolder());
    ProcessResult result = RunProcess(spec);
    EXPECT_FALSE(result.timedOut) << "sealvane did not end: " << result.err;
    EXPECT_EQ(result.signal, 0) << "sealvane was killed by signal " << result.signal << ": " << result.err;
    return result;
}

ProcessResult SealvaneTest::Run(const std::vector<std::string>& args) {
    ProcessSpec spec;
    spec.args = args;
    return Run(spec);
}

// Copies the program and its two libraries into program/ under the test root, overwriting earlier
// copies, and returns that folder with a trailing slash.
std::string SealvaneTest::LoneProgramFolder() {
    const std::string bin = std::string(SEALVANE_BIN_DIR) + "/";
    const std::string folder = Path("program/");
    EXPECT_TRUE(plat::CreateFolderTree(folder));
    for (const char* name : {"sealvane", "vaskorn10.dll", "Compression.dll"}) {
        std::error_code error;
        fs::copy_file(bin + name, folder + name, fs::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << name << ": " << error.message();
    }
    return folder;
}

std::string SealvaneTest::ExeCapableProgram() {
    // When the build folder has the stub, the built program is used as is; otherwise a copy is
    // made and given a small executable script followed by 3000 patterned bytes as its stub.
    if (plat::FileExists(std::string(SEALVANE_BIN_DIR) + "/pindrel10.exe")) return Program();
    const std::string folder = LoneProgramFolder();
    // A stand-in stub: the bytes only have to be carried in front of the archive.
    Write("program/pindrel10.exe", "#!/bin/sh\necho stand-in stub\n" + PatternBytes(3000, 9));
    ::chmod((folder + "pindrel10.exe").c_str(), 0755);
    return folder + "sealvane";
}

void SealvaneTest::CreateArchive(const std::string& archive, const std::vector<std::string>& paths,
                                 const std::vector<std::string>& options) {
    // Arguments go in the order: command, passphrase file, options, archive, paths. An ASSERT
    // failure here returns only from this helper, so the calling test keeps running.
    std::vector<std::string> args = {"create", "--passphrase-file", PassFile()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(archive);
    args.insert(args.end(), paths.begin(), paths.end());
    const ProcessResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.err, "");
}
