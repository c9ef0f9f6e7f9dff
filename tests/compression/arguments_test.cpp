// Arguments the component refuses, and the forms of paths it accepts.
#include "compression_fixture.h"
#include "platform/files.h"

namespace compression_test {
namespace {

using Arguments = CompressionTest;

TEST_F(Arguments, NullOrEmptyArgumentsGiveNonZero) {
    const std::string source = MakeSource("x.txt", "x");
    // The packed file is made in root_ so that uncompress gets a real input while dest_ stays
    // empty for the check at the end.
    ASSERT_EQ(Compress(source, root_), 0);
    const std::string packed = root_ + "x.txt.gz";
    // For both exports, a null or empty path on either side must give non-zero.
    for (const CompressionCall call : {compress_, uncompress_}) {
        const std::string& input = call == compress_ ? source : packed;
        EXPECT_NE(call(nullptr, dest_.c_str(), 0), 0);
        EXPECT_NE(call(input.c_str(), nullptr, 0), 0);
        EXPECT_NE(call(nullptr, nullptr, 0), 0);
        EXPECT_NE(call("", dest_.c_str(), 0), 0);
        EXPECT_NE(call(input.c_str(), "", 0), 0);
    }
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{});
}

TEST_F(Arguments, UncompressWantsANameEndingInGz) {
    ASSERT_EQ(Compress(MakeSource("n", "payload"), root_), 0);
    const std::string gz = ReadFile(root_ + "n.gz");
    // The gz bytes themselves are valid; only the name differs. The suffix test is case-sensitive
    // ("file.GZ"), and names made of only dots before ".gz" are refused as well.
    for (const char* name : {"file.txt", "file.GZ", "file.gz.bak", "filegz", ".gz", "..gz", "...gz"}) {
        WriteFile(source_ + name, gz);
        EXPECT_NE(Uncompress(source_ + name, dest_), 0) << name;
    }
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{});
}

TEST_F(Arguments, SourceMustBeARegularFile) {
    ASSERT_TRUE(plat::CreateFolderTree(source_ + "folder.gz"));
    EXPECT_NE(Compress(source_ + "folder.gz", dest_), 0);
    EXPECT_NE(Uncompress(source_ + "folder.gz", dest_), 0);
    // source_ ends in '/', so this path points at the source folder itself.
    EXPECT_NE(Compress(source_, dest_), 0);  // a path ending in the separator names no file
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{});
}

TEST_F(Arguments, DestinationWithoutTrailingSeparator) {
    const std::string source = MakeSource("notes.txt", "some notes\n");
    std::string folder = dest_;
    // This drops the trailing '/', and both calls must still put their output directly inside
    // dest_.
    folder.pop_back();
    ASSERT_EQ(Compress(source, folder), 0);
    ASSERT_TRUE(plat::FileExists(dest_ + "notes.txt.gz"));
    ASSERT_EQ(Uncompress(dest_ + "notes.txt.gz", folder), 0);
    EXPECT_EQ(ReadFile(dest_ + "notes.txt"), "some notes\n");
}

TEST_F(Arguments, NameIsTakenFromTheSourceNotItsFolder) {
    ASSERT_TRUE(plat::CreateFolderTree(source_ + "deep/er/"));
    const std::string source = source_ + "deep/er/name with spaces.txt";
    WriteFile(source, "content");
    ASSERT_EQ(Compress(source, dest_), 0);
    // Only the last path component becomes the output name, and uncompress strips ".gz" to get
    // "name with spaces.txt" back.
    EXPECT_TRUE(plat::FileExists(dest_ + "name with spaces.txt.gz"));
    EXPECT_FALSE(plat::FileExists(source_ + "deep/er/name with spaces.txt.gz"));
    ASSERT_EQ(Uncompress(dest_ + "name with spaces.txt.gz", source_), 0);
    EXPECT_EQ(ReadFile(source_ + "name with spaces.txt"), "content");
}

}  // namespace
}  // namespace compression_test
