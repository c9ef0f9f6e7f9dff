// Incompressible stretches (random bytes) between text are stored rather than deflated, on
// the single-threaded stream and on several threads: gzip -d gives the file back, and the
// result is within 2% of gzip -6's.
#include <ostream>

#include "compression_fixture.h"
#include "test_bytes.h"

namespace compression_test {
namespace {

struct PiecesCase {
    const char* name;
    size_t piece;   // bytes of random, then as many of text, and again
    size_t pieces;  // pairs
};
void PrintTo(const PiecesCase& c, std::ostream* out) { *out << c.name; }

// Text that deflates about four to one.
std::string Text(size_t size, unsigned seed) {
    std::string text;
    unsigned state = seed;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += "row " + std::to_string(state % 10000) + " of the table, value " + std::to_string(state % 97) + "\n";
    }
    text.resize(size);
    return text;
}

class StoredPieces : public CompressionTest, public ::testing::WithParamInterface<PiecesCase> {};

TEST_P(StoredPieces, GiveTheFileBackNoLargerThanGzip) {
    const PiecesCase& c = GetParam();
    std::string content;
    for (size_t i = 0; i < c.pieces; ++i) content += PatternBytes(c.piece, 40 + i) + Text(c.piece, 7 + i);
    const std::string source = MakeSource("pieces.bin", content);
    ASSERT_EQ(Compress(source, dest_), 0);
    const std::string ours = dest_ + "pieces.bin.gz";
    ASSERT_EQ(RunCommand({"gzip", "-d", "-c", ours}, root_ + "back"), 0);
    EXPECT_TRUE(ReadFile(root_ + "back") == content);
    ASSERT_EQ(RunCommand({"gzip", "-6", "-c", source}, root_ + "tool.gz"), 0);
    const double tool = static_cast<double>(ReadFile(root_ + "tool.gz").size());
    EXPECT_LE(static_cast<double>(ReadFile(ours).size()), tool * 1.02);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredPieces,
                         ::testing::Values(PiecesCase{"OneThreadBelowAMegabyte", 96 * 1024, 4},
                                           PiecesCase{"SeveralThreads", 200 * 1024, 6},
                                           PiecesCase{"SmallPiecesOneThread", 5000, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace compression_test
