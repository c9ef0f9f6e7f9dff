// Damaged input is refused: non-zero result, no output file, an existing target untouched.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "compression_fixture.h"
#include "platform/files.h"

namespace compression_test {
namespace {

// kCorruptInput is the result every damaged case below must get from Uncompress. kIoFailure is the
// result the forked child checks for when a write runs into the file size limit.
constexpr int kCorruptInput = -2;
constexpr int kIoFailure = -3;

// gzip layout: 10-byte header, deflate data, CRC-32 (4 bytes), input size (4 bytes).
using Mutation = std::function<std::string(const std::string& gz)>;

// gz is taken by value, so the caller's copy stays intact. XOR with a nonzero mask always changes
// the byte. The offset must be less than gz.size(), because operator[] is not bounds-checked.
std::string FlipByteAt(std::string gz, size_t offset) {
    gz[offset] = static_cast<char>(gz[offset] ^ 0x5A);
    return gz;
}

struct CorruptCase {
    const char* label;
    Mutation mutate;
};

// gtest uses the label as the test-name suffix, so each label must be unique and made only of
// letters, digits and underscores.
std::string PrintCase(const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.label; }
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.label; }

// For a member of N bytes, the CRC-32 fills N-8..N-5 and the length fills N-4..N-1. So N-7 lands
// in the CRC and N-2 lands in the length. Offset 10 is the first deflate byte and offset 1 is the
// second magic byte. "TrailerMissing" cuts exactly the 8 trailer bytes, and
// "SecondMemberTruncated" appends a copy of the member without its last 3 bytes.
const CorruptCase kCorruptCases[] = {
    {"FlippedFirstDeflateByte", [](const std::string& gz) { return FlipByteAt(gz, 10); }},
    {"FlippedMiddleDeflateByte", [](const std::string& gz) { return FlipByteAt(gz, gz.size() / 2); }},
    {"FlippedCrcByte", [](const std::string& gz) { return FlipByteAt(gz, gz.size() - 7); }},
    {"FlippedLengthByte", [](const std::string& gz) { return FlipByteAt(gz, gz.size() - 2); }},
    {"BadMagic", [](const std::string& gz) { return FlipByteAt(gz, 1); }},
    {"TruncatedToHalf", [](const std::string& gz) { return gz.substr(0, gz.size() / 2); }},
    {"TruncatedByOneByte", [](const std::string& gz) { return gz.substr(0, gz.size() - 1); }},
    {"TrailerMissing", [](const std::string& gz) { return gz.substr(0, gz.size() - 8); }},
    {"HeaderOnly", [](const std::string& gz) { return gz.substr(0, 10); }},
    {"EmptyFile", [](const std::string&) { return std::string(); }},
    {"NotGzipAtAll", [](const std::string&) { return std::string("plain text, not compressed\n"); }},
    {"TrailingGarbage", [](const std::string& gz) { return gz + "garbage after the member"; }},
    {"SecondMemberTruncated", [](const std::string& gz) { return gz + gz.substr(0, gz.size() - 3); }},
};

class CorruptInput : public CompressionTest, public ::testing::WithParamInterface<CorruptCase> {
protected:
    // A valid member made by the component, then damaged.
    std::string DamagedInput() {
        // The valid member is compressed into root_, outside source_ and dest_. Only the damaged
        // copy is placed under source_, with the same name, so Uncompress would target dest_ +
        // "data.bin".
        const std::string original = MakeSource("data.bin", MixedContent(200000, 7));
        // EXPECT rather than ASSERT, because a fatal assertion cannot return a value from this
        // helper. A failure is recorded and the case goes on with whatever ReadFile returns.
        EXPECT_EQ(Compress(original, root_), 0);
        const std::string input = source_ + "data.bin.gz";
        WriteFile(input, GetParam().mutate(ReadFile(root_ + "data.bin.gz")));
        return input;
    }
};

TEST_P(CorruptInput, LeavesNoOutputFile) {
    const std::string input = DamagedInput();
    EXPECT_EQ(Uncompress(input, dest_), kCorruptInput);
    EXPECT_FALSE(plat::FileExists(dest_ + "data.bin"));
}

TEST_P(CorruptInput, LeavesExistingTargetByteForByte) {
    const std::string input = DamagedInput();
    // The content differs in length and bytes from anything the member would produce, so a
    // truncation or a partial overwrite shows up in the comparison.
    const std::string existing = MixedContent(90000, 99);
    WriteFile(dest_ + "data.bin", existing);
    EXPECT_EQ(Uncompress(input, dest_), kCorruptInput);
    EXPECT_TRUE(ReadFile(dest_ + "data.bin") == existing);
}

INSTANTIATE_TEST_SUITE_P(Damage, CorruptInput, ::testing::ValuesIn(kCorruptCases), PrintCase);

using FailedCalls = CompressionTest;

// Both directions are checked: neither call may create a file of the derived name when its source
// does not exist.
TEST_F(FailedCalls, MissingSourceGivesNonZeroAndNoOutput) {
    EXPECT_NE(Compress(source_ + "absent.txt", dest_), 0);
    EXPECT_FALSE(plat::FileExists(dest_ + "absent.txt.gz"));
    EXPECT_NE(Uncompress(source_ + "absent.txt.gz", dest_), 0);
    EXPECT_FALSE(plat::FileExists(dest_ + "absent.txt"));
}

// The second Compress produces the a.txt.gz needed for the uncompress half. The final check shows
// that neither failing call created the missing folder.
TEST_F(FailedCalls, MissingDestinationFolderGivesNonZero) {
    const std::string source = MakeSource("a.txt", "abc");
    const std::string missing = root_ + "no-such-folder/";
    EXPECT_NE(Compress(source, missing), 0);
    ASSERT_EQ(Compress(source, dest_), 0);
    EXPECT_NE(Uncompress(dest_ + "a.txt.gz", missing), 0);
    EXPECT_FALSE(plat::FolderExists(missing));
}

// The target name is taken by a non-empty folder. The failing call must leave the folder and its
// contents in place. The second half repeats this for compression, with a folder named b.txt.gz.
TEST_F(FailedCalls, FolderInTheWayOfTheTargetIsKept) {
    const std::string source = MakeSource("a.txt", "abc");
    ASSERT_EQ(Compress(source, root_), 0);
    ASSERT_TRUE(plat::CreateFolderTree(dest_ + "a.txt/inner"));
    EXPECT_NE(Uncompress(root_ + "a.txt.gz", dest_), 0);
    EXPECT_TRUE(plat::FolderExists(dest_ + "a.txt/inner"));

    ASSERT_TRUE(plat::CreateFolderTree(dest_ + "b.txt.gz"));
    EXPECT_NE(Compress(MakeSource("b.txt", "b"), dest_), 0);
    EXPECT_TRUE(plat::FolderExists(dest_ + "b.txt.gz"));
}

// A write that fails part-way (here: the file size limit) must not leave a partial file.
// Runs in a child process so that the limit does not reach the rest of the suite.
TEST_F(FailedCalls, WriteFailureLeavesNoPartialOutput) {
    // The plain output is 2 MiB, far over the 256 KiB limit the child sets, so uncompressing must
    // fail part-way.
    const std::string content = MixedContent(2 * 1024 * 1024, 5);
    const std::string source = MakeSource("big.bin", content);
    // Compressed in the parent, before any limit exists, so both children share the same valid
    // .gz.
    ASSERT_EQ(Compress(source, root_), 0);
    const std::string existing = "the user's earlier file\n";
    WriteFile(dest_ + "big.bin", existing);

    for (const bool compressing : {false, true}) {
        // The child only reports through its exit status, because a gtest failure inside the
        // forked process would not reach the parent's results.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of killing
            // the process.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{256 * 1024, 256 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            const int result = compressing ? Compress(source, dest_) : Uncompress(root_ + "big.bin.gz", dest_);
            // _exit skips atexit handlers and the flushing of stdio buffers that were duplicated
            // by fork. Exit status 0 means the call returned exactly kIoFailure.
            _exit(result == kIoFailure ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // WIFEXITED is false if the child was killed by a signal, for example if SIGXFSZ was not
        // ignored.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << (compressing ? "compress" : "uncompress")
                                          << " did not report the write failure";
    }
    // Checked after both children have run, so neither direction may have touched the earlier file
    // or left big.bin.gz.
    EXPECT_TRUE(ReadFile(dest_ + "big.bin") == existing);
    EXPECT_FALSE(plat::FileExists(dest_ + "big.bin.gz"));
}

}  // namespace
}  // namespace compression_test
