// The multi-threaded compressor: one standard gzip member that `gzip -d` and our reader give
// back byte for byte, at sizes around block and round boundaries and with odd thread counts,
// and a ratio on text within 1% of the single-threaded stream.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <random>

#include "compression_fixture.h"
#include "file_io.h"
#include "gzip_stream.h"
#include "parallel_gzip.h"
#include "staged_output.h"

namespace compression_test {
namespace {

using compression::kBlocksPerRound;
using compression::kParallelBlockSize;

// Lines of words drawn from a small vocabulary: compresses like prose.
std::string TextContent(size_t size, unsigned seed) {
    static const char* const kWords[] = {"archive", "the", "of", "protected", "file", "and", "key",
                                         "folder", "a", "session", "to", "block", "is", "encrypted",
                                         "with", "owner", "signed", "in", "record", "name"};
    std::mt19937 random(seed);
    std::string text;
    text.reserve(size + 64);
    while (text.size() < size) {
        // Each line has 4 to 15 words (4 + 0..11), separated by spaces and ended by a newline.
        const size_t words = 4 + random() % 12;
        for (size_t i = 0; i < words; ++i) {
            text += kWords[random() % (sizeof kWords / sizeof *kWords)];
            text += i + 1 < words ? ' ' : '\n';
        }
    }
    // The loop can overshoot by up to one line, so resize cuts the text to exactly size bytes.
    text.resize(size);
    return text;
}

class ParallelCompressionTest : public CompressionTest {
protected:
    using Compressor = compression::Result (*)(int, compression::StagedOutput&);

    // Compresses the source file with `threads` threads (0: the single-threaded stream) and
    // returns the path of the result.
    std::string CompressWith(const std::string& source, unsigned threads) {
        // runs_ numbers the targets out-1.gz, out-2.gz and so on, so repeated calls in one test
        // never share a path.
        const std::string target = root_ + "out-" + std::to_string(++runs_) + ".gz";
        const compression::ScopedFd in(compression::OpenRegularFileForReading(source.c_str()));
        EXPECT_TRUE(in.valid());
        compression::StagedOutput out(target);
        EXPECT_TRUE(out.Opened());
        // threads == 0 selects the single-threaded GzipCompress. Any other value is passed on as
        // the thread count.
        const compression::Result result = threads ? compression::GzipCompressParallel(in.get(), out, threads)
                                                   : compression::GzipCompress(in.get(), out);
        EXPECT_EQ(result, compression::kOk);
        // Commit publishes the staged output at target with mode 0600. Failures are only recorded,
        // so the returned path may not exist.
        EXPECT_TRUE(out.Commit(0600));
        return target;
    }

private:
    int runs_ = 0;
};

// The whole file is exactly one gzip member whose content is `expected`.
void ExpectOneMember(const std::string& gz, const std::string& expected) {
    z_stream zs{};
    // windowBits 15 + 16 makes zlib accept only a gzip wrapper.
    ASSERT_EQ(inflateInit2(&zs, 15 + 16), Z_OK);
    // One byte larger than expected, so output longer than expected shows up as produced >
    // expected.
    std::string out(expected.size() + 1, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    zs.avail_in = static_cast<uInt>(gz.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH stops at the end of the first member. Any bytes after it stay in avail_in, which is
    // why leftOver must be 0.
    const int ret = inflate(&zs, Z_FINISH);
    const size_t produced = out.size() - zs.avail_out;
    const uInt leftOver = zs.avail_in;
    inflateEnd(&zs);
    EXPECT_EQ(ret, Z_STREAM_END);
    EXPECT_EQ(leftOver, 0u) << "bytes after the first member";
    EXPECT_EQ(produced, expected.size());
    EXPECT_TRUE(out.compare(0, produced, expected) == 0);
}

TEST_F(ParallelCompressionTest, GzipAndOurReaderGiveBackTheInputAroundEveryBoundary) {
    const size_t block = kParallelBlockSize;
    const size_t round = kParallelBlockSize * kBlocksPerRound;
    // With round = block * kBlocksPerRound, the last size 2 * round + block + 3 gives two full
    // rounds, then one full block and 3 bytes in a third round.
    const size_t sizes[] = {0, 1, 8, block - 8, block, block + 8, 3 * block + 5, round - 8,
                            round, round + 8, 2 * round + block + 3};
    for (size_t size : sizes) {
        // The seed depends on size, so each size gets different content.
        const std::string content = MixedContent(size, static_cast<unsigned>(size) + 3);
        const std::string source = MakeSource("input.bin", content);
        for (unsigned threads : {1u, 2u, 3u, 5u}) {
            SCOPED_TRACE("size " + std::to_string(size) + " threads " + std::to_string(threads));
            const std::string gz = CompressWith(source, threads);
            const std::string unpacked = root_ + "gzip-d.out";
            ASSERT_EQ(RunCommand({"gzip", "-d", "-c", gz}, unpacked), 0);
            EXPECT_TRUE(ReadFile(unpacked) == content) << "gzip -d differs";
            ExpectOneMember(ReadFile(gz), content);

            const std::string named = source_ + "input.bin.gz";
            // The rename gives the file a name from which Uncompress derives dest_ + "input.bin".
            // Each inner iteration writes a fresh out-N.gz, so the rename does not affect later
            // runs.
            ASSERT_EQ(std::rename(gz.c_str(), named.c_str()), 0);
            ASSERT_EQ(Uncompress(named, dest_), 0);
            EXPECT_TRUE(ReadFile(dest_ + "input.bin") == content) << "our reader differs";
        }
    }
}

TEST_F(ParallelCompressionTest, RatioOnTextIsWithinOnePercentOfTheSingleThreadedStream) {
    const std::string text = TextContent(6 * 1024 * 1024 + 11, 5);
    const std::string source = MakeSource("text.txt", text);
    // The single-threaded size is the baseline. Each multi-threaded result may be at most 1%
    // larger.
    const double serial = static_cast<double>(ReadFile(CompressWith(source, 0)).size());
    for (unsigned threads : {2u, 3u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const double parallel = static_cast<double>(ReadFile(CompressWith(source, threads)).size());
        EXPECT_LE(parallel, serial * 1.01) << "serial " << serial << " parallel " << parallel;
    }
}

// Through the component: a file above the threshold comes out as one member gzip reads.
TEST_F(ParallelCompressionTest, TheComponentCompressesALargeFileGzipReads) {
    // Mixed content followed by 2 MiB of text goes through Compress itself. ExpectOneMember then
    // requires the whole file to be a single member with no trailing bytes.
    const std::string content = MixedContent(3 * 1024 * 1024 + 17, 23) + TextContent(2 * 1024 * 1024, 8);
    const std::string source = MakeSource("large.bin", content);
    ASSERT_EQ(Compress(source, dest_), 0);
    const std::string gz = dest_ + "large.bin.gz";
    const std::string unpacked = root_ + "gzip-d.out";
    ASSERT_EQ(RunCommand({"gzip", "-d", "-c", gz}, unpacked), 0);
    EXPECT_TRUE(ReadFile(unpacked) == content);
    ExpectOneMember(ReadFile(gz), content);
}

}  // namespace
}  // namespace compression_test
