// DllCallCompressInto: the gzip form of a file written into the file the caller made at the
// name it gives, read back by the gzip tool; and the component's exports, nothing else.
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <set>
#include <sstream>

#include "compression_fixture.h"
#include "result_codes.h"

namespace compression_test {
namespace {

using CompressIntoCall = int (*)(const char* path, const char* outputPath, long long* outputLength);
using compression::kCannotOpen;
using compression::kStopped;

// Adds the in-place export and the cancel-flag export on top of the suite's two calls. SetUp fails
// the test when either export is missing.
class CompressInto : public CompressionTest {
protected:
    void SetUp() override {
        CompressionTest::SetUp();
        into_ = library_->Export<CompressIntoCall>("DllCallCompressInto");
        cancel_ = library_->Export<SetCancelFlagCall>("SetCancelFlag");
        ASSERT_TRUE(into_ && cancel_) << "Compression.dll lacks an export";
    }
    void TearDown() override {
        // The flag pointer may point at a test's local variable, so it is cleared after every test
        // to keep a raised or dangling flag away from later tests.
        if (cancel_) cancel_(nullptr);
        CompressionTest::TearDown();
    }
    // length defaults to null; the export is expected to accept that, as the refusal test shows.
    int Into(const std::string& source, const std::string& output, long long* length = nullptr) const {
        return into_(source.c_str(), output.c_str(), length);
    }
    // What the gzip tool makes of a compressed file.
    std::string Gunzipped(const std::string& gz) const {
        // The gzip tool decompresses to standard output, and the result is read back from the file
        // handed to RunCommand.
        const std::string plain = root_ + "gunzipped";
        EXPECT_EQ(RunCommand({"gzip", "-d", "-c", gz}, plain), 0) << gz;
        return ReadFile(plain);
    }

    CompressIntoCall into_ = nullptr;
    SetCancelFlagCall cancel_ = nullptr;
};

struct IntoCase {
    const char* name;
    size_t size;
    size_t oldOutputSize;  // bytes already in the caller's file
};
void PrintTo(const IntoCase& c, std::ostream* out) { *out << c.name; }

// OldLongerOutputIsCut pre-fills the caller's file with 300000 bytes for a 5000-byte input, so any
// leftover tail would break both the length check and the gunzip comparison.
const IntoCase kIntoCases[] = {
    {"Empty", 0, 0},
    {"Small", 1000, 0},
    {"OldLongerOutputIsCut", 5000, 300 * 1000},
    {"LargeOnSeveralThreads", 3 * 1000 * 1000, 0},
};

class CompressIntoSizes : public CompressInto, public ::testing::WithParamInterface<IntoCase> {};

TEST_P(CompressIntoSizes, WritesTheCallersFileAsDllCallCompressWouldWithNoOtherFile) {
    const IntoCase& c = GetParam();
    const std::string content = MixedContent(c.size, 5);
    const std::string source = MakeSource("input.bin", content);
    const std::string output = dest_ + "chosen-name";
    // The caller's file is made first with mode 0644 so the test can see that the call resets it
    // to 0600.
    ASSERT_TRUE(WriteFile(output, std::string(c.oldOutputSize, 'x')));
    ASSERT_EQ(chmod(output.c_str(), 0644), 0);
    struct stat made;
    ASSERT_EQ(stat(output.c_str(), &made), 0);

    // length starts at -1, so an export that never sets it fails the equality check against
    // st_size.
    long long length = -1;
    ASSERT_EQ(Into(source, output, &length), 0);
    struct stat after;
    ASSERT_EQ(stat(output.c_str(), &after), 0);
    // The same inode shows that the bytes went into the existing file rather than into a new file
    // renamed over it.
    EXPECT_EQ(after.st_ino, made.st_ino) << "not written into the caller's file";
    EXPECT_EQ(length, static_cast<long long>(after.st_size));
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    // Comparing inside EXPECT_TRUE stops a failure from printing megabytes of content.
    EXPECT_TRUE(Gunzipped(output) == content);
    // Byte for byte what the folder-named export writes.
    ASSERT_EQ(Compress(source, root_), 0);
    EXPECT_TRUE(ReadFile(output) == ReadFile(root_ + "input.bin.gz"));
    // Compress wrote to root_, so the caller's file must be the only name in dest_; this also
    // rules out leftover temporary files.
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{"chosen-name"});
}

INSTANTIATE_TEST_SUITE_P(Cases, CompressIntoSizes, ::testing::ValuesIn(kIntoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompressInto, RefusesWhatIsNotTheCallersRegularFileAndLeavesItAlone) {
    const std::string source = MakeSource("a.txt", "some text");
    const std::string output = dest_ + "out.gz";
    // Nothing made at the name: nothing is made there now.
    EXPECT_EQ(Into(source, output), kCannotOpen);
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{});
    // A link at the name is not followed.
    const std::string elsewhere = root_ + "elsewhere";
    ASSERT_TRUE(WriteFile(elsewhere, std::string("keep")));
    ASSERT_EQ(symlink(elsewhere.c_str(), output.c_str()), 0);
    EXPECT_EQ(Into(source, output), kCannotOpen);
    EXPECT_EQ(ReadFile(elsewhere), "keep");
    ASSERT_EQ(unlink(output.c_str()), 0);
    // A folder at the name.
    ASSERT_EQ(mkdir(output.c_str(), 0700), 0);
    EXPECT_EQ(Into(source, output), kCannotOpen);
    ASSERT_EQ(rmdir(output.c_str()), 0);
    // A missing input leaves the caller's file as it was; so do empty arguments.
    ASSERT_TRUE(WriteFile(output, std::string("old")));
    EXPECT_EQ(Into(source_ + "missing", output), kCannotOpen);
    EXPECT_EQ(into_(nullptr, output.c_str(), nullptr), kCannotOpen);
    EXPECT_EQ(into_(source.c_str(), "", nullptr), kCannotOpen);
    EXPECT_EQ(ReadFile(output), "old");
}

TEST_F(CompressInto, StopsWhenTheCancelFlagIsRaisedAndLeavesOnlyTheCallersFile) {
    const std::string source = MakeSource("big.bin", MixedContent(8 * 1000 * 1000, 9));
    const std::string output = dest_ + "big.gz";
    ASSERT_TRUE(WriteFile(output, std::string()));
    // The flag is raised before the call, so the 8,000,000-byte source must stop with kStopped.
    // The caller's empty file is the only name that stays.
    const int raised = 1;
    cancel_(&raised);
    EXPECT_EQ(Into(source, output), kStopped);
    cancel_(nullptr);
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{"big.gz"});
}

TEST(CompressionExports, AreItsEntryPointsAndNothingElse) {
    // nm lists the dynamic symbols defined by the library, one "address type name" triple per
    // line. Requiring exact set equality means any extra export fails the test.
    const std::string listing = CommandOutput({"nm", "-D", "--defined-only", SEALVANE_BIN_DIR "/Compression.dll"});
    std::istringstream lines(listing);
    std::set<std::string> exported;
    std::string address, type, name;
    while (lines >> address >> type >> name) exported.insert(name);
    EXPECT_EQ(exported, (std::set<std::string>{"DllCallCompress", "DllCallCompressInto", "DllCallUnCompress",
                                               "SetCancelFlag", "SetInputFollow", "SetOutputInPlace"}))
        << listing;
}

}  // namespace
}  // namespace compression_test
