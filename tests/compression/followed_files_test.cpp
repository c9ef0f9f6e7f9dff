// The component beside another stage: uncompressing a file that another thread is still
// writing (SetInputFollow), and compressing straight into a file the caller made, for
// another thread to follow (SetOutputInPlace).
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "compression_fixture.h"
#include "result_codes.h"
#include "test_files.h"

namespace compression_test {
namespace {

using SetInputFollowCall = int (*)(const long long* finalLength);
using SetOutputInPlaceCall = int (*)(int inPlace);
using compression::kCannotOpen;
using compression::kStopped;

// Resolves three exports from library_. Because a fatal failure in SetUp skips the test body, no
// test runs with a null function pointer.
class FollowedFiles : public CompressionTest {
protected:
    void SetUp() override {
        CompressionTest::SetUp();
        follow_ = library_->Export<SetInputFollowCall>("SetInputFollow");
        inPlace_ = library_->Export<SetOutputInPlaceCall>("SetOutputInPlace");
        cancel_ = library_->Export<SetCancelFlagCall>("SetCancelFlag");
        ASSERT_TRUE(follow_ && inPlace_ && cancel_) << "Compression.dll lacks an export";
    }
    // Each setting is reset to off, because the pointers handed over point at test locals that die
    // with the test. The null checks cover a SetUp that failed before all exports were found.
    void TearDown() override {
        if (follow_) follow_(nullptr);
        if (inPlace_) inPlace_(0);
        if (cancel_) cancel_(nullptr);
        CompressionTest::TearDown();
    }
    // The gzip form of content, as the component writes it.
    std::string Packed(const std::string& content) {
        // The name "packed" makes the component write root_ + "packed.gz". If compression fails,
        // the test continues and reads whatever that file holds.
        EXPECT_EQ(Compress(MakeSource("packed", content), root_), 0);
        return ReadFile(root_ + "packed.gz");
    }

    SetInputFollowCall follow_ = nullptr;
    SetOutputInPlaceCall inPlace_ = nullptr;
    SetCancelFlagCall cancel_ = nullptr;
};

struct GrowingCase {
    const char* name;
    size_t plainSize;
    size_t piece;
    bool lengthFromTheStart;  // else announced once the writer is done
    // trailingBytes are zero bytes appended after the member. The length the writer announces at
    // the end still counts only gz.size().
    size_t trailingBytes;     // written after the gzip bytes, beyond the announced length
};
void PrintTo(const GrowingCase& c, std::ostream* out) { *out << c.name; }

// In the padding case the announced length stops 12 bytes short of the file's final size. The
// reader must honour it rather than read to end of file.
const GrowingCase kGrowing[] = {
    {"LengthAnnouncedWhenDone", 700 * 1000, 4093, false, 0},
    {"LengthKnownFromTheStart", 700 * 1000, 4093, true, 0},
    // A decrypted file's zero padding lies beyond its length and is never read.
    {"PaddingBeyondTheLengthIsNotRead", 300 * 1000, 1000, true, 12},
    {"EmptyFile", 0, 7, false, 0},
};

class FollowedUncompress : public FollowedFiles, public ::testing::WithParamInterface<GrowingCase> {};

// The file starts empty. A writer thread appends the member in pieces of c.piece bytes, and only
// afterwards stores gz.size() into finalLength. Until then finalLength is -1 unless
// lengthFromTheStart is set. Uncompress therefore has to wait for bytes that are not yet written.
TEST_P(FollowedUncompress, GivesTheBytesOfTheFinishedFile) {
    const GrowingCase& c = GetParam();
    const std::string content = MixedContent(c.plainSize, 21);
    const std::string gz = Packed(content);
    const std::string growing = source_ + "file.gz";
    ASSERT_TRUE(WriteFile(growing, std::string()));
    std::atomic<long long> finalLength{c.lengthFromTheStart ? static_cast<long long>(gz.size()) : -1};
    std::thread writer([&] {
        const std::string written = gz + std::string(c.trailingBytes, '\0');
        AppendInPieces(growing, written.data(), written.size(), c.piece);
        finalLength.store(static_cast<long long>(gz.size()));
    });
    follow_(reinterpret_cast<const long long*>(&finalLength));
    const int result = Uncompress(growing, dest_);
    // Following is cleared on this thread before the join, so a later call on the thread no longer
    // watches finalLength.
    follow_(nullptr);
    writer.join();
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(ReadFile(dest_ + "file") == content);
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowedUncompress, ::testing::ValuesIn(kGrowing),
                         [](const auto& info) { return std::string(info.param.name); });

// Only half the member is on disk while the announced length is the full size. The reader
// therefore waits for bytes that never come until the canceller raises the flag after 50 ms. The
// result must be kStopped, with dest_ left empty.
TEST_F(FollowedFiles, CancelStopsAnUncompressWaitingForMoreAndLeavesNothing) {
    const std::string gz = Packed(MixedContent(200 * 1000, 4));
    const std::string growing = source_ + "cut.gz";
    ASSERT_TRUE(WriteFile(growing, gz.substr(0, gz.size() / 2)));  // the writer stopped here
    const long long announced = static_cast<long long>(gz.size());
    std::atomic<int> flag{0};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        flag.store(1);
    });
    cancel_(reinterpret_cast<const int*>(&flag));
    follow_(&announced);
    EXPECT_EQ(Uncompress(growing, dest_), kStopped);
    canceller.join();
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{});
}

// The caller creates the target empty with mode 0644. In-place compression must keep the same
// inode and change the mode to 0600. A follower thread uncompresses the target while it grows.
// finalLength is set from the finished file's size only after Compress returns, which is how the
// follower learns where the member ends.
TEST_F(FollowedFiles, CompressInPlaceWritesIntoTheCallersFileWhileAnotherThreadFollowsIt) {
    const std::string content = MixedContent(3 * 1000 * 1000, 8);
    const std::string source = MakeSource("big.bin", content);
    const std::string target = dest_ + "big.bin.gz";
    ASSERT_TRUE(WriteFile(target, std::string()));
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    struct stat made;
    ASSERT_EQ(stat(target.c_str(), &made), 0);

    // A second thread follows the growing output and uncompresses it while it is written.
    std::atomic<long long> finalLength{-1};
    // It starts at 1, so a follower that never stores a result counts as a failure.
    std::atomic<int> followed{1};
    std::thread follower([&] {
        const SetInputFollowCall follow = follow_;
        follow(reinterpret_cast<const long long*>(&finalLength));
        // The output name comes from the target without ".gz", giving root_ + "big.bin", which is
        // compared with the source below.
        followed.store(uncompress_(target.c_str(), (root_).c_str(), 0));
        follow(nullptr);
    });
    inPlace_(1);
    const int result = Compress(source, dest_);
    inPlace_(0);
    struct stat after;
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    finalLength.store(after.st_size);
    follower.join();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(after.st_ino, made.st_ino) << "the output was not written into the caller's file";
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(followed.load(), 0);
    EXPECT_TRUE(ReadFile(root_ + "big.bin") == content);
    // Writing in place must leave no staging files beside the target.
    EXPECT_EQ(StagingFilesIn(dest_), std::vector<std::string>{});
}

// The calls run in order. With no file in place, the result is kCannotOpen and nothing is created.
// A symlink also gives kCannotOpen, and the linked file stays "keep". A 100000-byte regular file
// gets overwritten and cut to the new member, since uncompressing it gives exactly "some text".
// Finally, with in-place off and the file removed, the usual staged write succeeds.
TEST_F(FollowedFiles, CompressInPlaceRefusesAMissingFileOrALinkAndCutsAnOldOne) {
    const std::string source = MakeSource("a.txt", "some text");
    inPlace_(1);
    EXPECT_EQ(Compress(source, dest_), kCannotOpen);  // nothing made at dest_ + "a.txt.gz"
    EXPECT_EQ(NamesIn(dest_), std::vector<std::string>{});
    const std::string elsewhere = root_ + "elsewhere";
    ASSERT_TRUE(WriteFile(elsewhere, std::string("keep")));
    ASSERT_EQ(symlink(elsewhere.c_str(), (dest_ + "a.txt.gz").c_str()), 0);
    EXPECT_EQ(Compress(source, dest_), kCannotOpen);
    EXPECT_EQ(ReadFile(elsewhere), "keep");
    ASSERT_EQ(unlink((dest_ + "a.txt.gz").c_str()), 0);
    ASSERT_TRUE(WriteFile(dest_ + "a.txt.gz", std::string(100000, 'x')));
    ASSERT_EQ(Compress(source, dest_), 0);
    inPlace_(0);
    ASSERT_EQ(Uncompress(dest_ + "a.txt.gz", root_), 0);
    EXPECT_EQ(ReadFile(root_ + "a.txt"), "some text");
    ASSERT_EQ(unlink((dest_ + "a.txt.gz").c_str()), 0);
    EXPECT_EQ(Compress(source, dest_), 0);  // cleared: staged and renamed as before
}

}  // namespace
}  // namespace compression_test
