// A raised cancel flag stops each binding operation inside a 200 MB file (compress, encrypt,
// decrypt, uncompress, digest): the call reads or writes a small part of the file and leaves
// no working file behind. Worker copies of the window's bindings stop on the Cancel of the
// progress window their original's host shows; the bindings themselves do not.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <ostream>

#include "archive/entryname.h"
#include "archive/sefileinfo.h"
#include "bindings_fixture.h"
#include "cancel_probe.h"
#include "platform/files.h"
#include "port/progressmodel.h"

namespace bindings_test {
namespace {

constexpr int64_t kLargeSize = 200LL * 1024 * 1024;
constexpr int64_t kCancelAfter = 16LL * 1024 * 1024;
constexpr int64_t kMostAfterRaise = 24LL * 1024 * 1024;

struct Step {
    const char* name;
    CancelWhenMoved::Side side;
    bool creating;  // works in the creation work folder, else in the extraction one
    // Puts the step's input in place and returns the folder the step writes into.
    std::function<std::string(const std::string& large, const std::string& zerosGz, CEngineBindings&)> prepare;
    std::function<int(CEngineBindings&, const std::string& large)> run;
};
void PrintTo(const Step& step, std::ostream* out) { *out << step.name; }

bool AppendLength(const std::string& path, uint32_t length) {
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return false;
    const unsigned char bytes[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                    static_cast<unsigned char>(length >> 16),
                                    static_cast<unsigned char>(length >> 24)};
    const bool written = std::fwrite(bytes, 1, 4, file) == 4;
    return std::fclose(file) == 0 && written;
}

std::string Creating(const std::string&, const std::string&, CEngineBindings& engine) { return engine.WorkFolder(); }

const Step kSteps[] = {
    {"Compress", CancelWhenMoved::Side::Read, true, Creating,
     [](CEngineBindings& engine, const std::string& large) {
         std::vector<std::string> paths = {large};
         return engine.CompressEntryFile(large, paths, 0);
     }},
    {"Encrypt", CancelWhenMoved::Side::Read, true, Creating,
     [](CEngineBindings& engine, const std::string& large) {
         std::vector<std::string> paths = {large};
         return engine.EncryptEntryFile(large, FLAG_3DES, paths, 0);
     }},
    {"Decrypt", CancelWhenMoved::Side::Read, false,
     [](const std::string&, const std::string&, CEngineBindings& engine) {
         // Any bytes decrypt: an entry file of 200 MB of ciphertext and its length field.
         const std::string entry = engine.WorkFolder() + "big.bin" + ENCRYPTED_SUFFIX;
         EXPECT_TRUE(WriteLargeFile(entry, kLargeSize));
         EXPECT_TRUE(AppendLength(entry, static_cast<uint32_t>(kLargeSize)));
         return engine.WorkFolder();
     },
     [](CEngineBindings& engine, const std::string&) {
         return engine.DecryptEntryFile(std::string("big.bin") + ENCRYPTED_SUFFIX, DecryptionCodeOf(FLAG_3DES), true, false);
     }},
    {"Uncompress", CancelWhenMoved::Side::Written, false,
     [](const std::string&, const std::string& zerosGz, CEngineBindings& engine) {
         EXPECT_EQ(RunCommand({"cp", zerosGz, engine.WorkFolder() + "big.bin.gz"}), 0);
         return engine.WorkFolder();
     },
     [](CEngineBindings& engine, const std::string&) {
         return engine.UncompressInWorkFolder("big.bin.gz", FLAG_COMPRESSED);
     }},
    {"Digest", CancelWhenMoved::Side::Read, true, Creating,
     [](CEngineBindings& engine, const std::string& large) {
         uint8_t digest[16];
         plat::FileIdentity identity;
         return engine.DigestOriginal(large, digest, &identity);
     }},
};

class BindingsCancel : public BindingsTest, public ::testing::WithParamInterface<Step> {
protected:
    static void SetUpTestSuite() {
        folder_ = new ScratchFolder("bndcancel");
        large_ = *folder_ / "large.bin";
        ASSERT_TRUE(WriteLargeFile(large_, kLargeSize));
        zerosGz_ = *folder_ / "zeros.bin.gz";
        ASSERT_TRUE(WriteGzippedZeros(zerosGz_, kLargeSize));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static ScratchFolder* folder_;
    static std::string large_;
    static std::string zerosGz_;
};
ScratchFolder* BindingsCancel::folder_ = nullptr;
std::string BindingsCancel::large_;
std::string BindingsCancel::zerosGz_;

TEST_P(BindingsCancel, StopsInsideALargeFileAndLeavesNothing) {
    const Step& step = GetParam();
    CEngineBindings engine = Bindings();
    ASSERT_TRUE(plat::CreateFolderTree(creationWork));
    engine.SetWorkFolder(step.creating ? creationWork : work);
    const std::string folder = step.prepare(large_, zerosGz_, engine);
    const std::vector<std::string> before = FilesBelow(folder);

    std::atomic<int> flag{0};
    engine.StopCallsOn(&flag);
    const ProcessIo start = ProcessIoNow();
    CancelWhenMoved probe(flag, step.side, kCancelAfter);
    const int result = step.run(engine, large_);
    ASSERT_TRUE(probe.Stop()) << "the operation ended (" << result << ") before the cancel: "
                              << ::testing::PrintToString(ui.MessageTexts());
    const ProcessIo end = ProcessIoNow();
    const int64_t moved =
        step.side == CancelWhenMoved::Side::Read ? end.read - start.read : end.written - start.written;

    EXPECT_NE(result, 0);
    EXPECT_LT(moved, kLargeSize / 2) << "the operation went on well into the file";
    EXPECT_LT(moved - probe.MovedAtRaise(), kMostAfterRaise) << "the operation went on after the cancel";
    // The step's input may stay (the entry's working file, cut of its length); nothing new.
    std::vector<std::string> after = FilesBelow(folder);
    EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()))
        << "a stopped operation left a file in " << folder;
}

INSTANTIATE_TEST_SUITE_P(Steps, BindingsCancel, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& test) { return test.param.name; });

TEST_F(BindingsTest, WorkerCopiesStopOnTheCancelOfTheProgressWindowShown) {
    const std::string file = root + "small.bin";
    WriteFile(file, PatternBytes(5000, 3));
    uint8_t digest[16];
    CEngineBindings window = Bindings();
    ScriptedUiHost workerHost;

    // No progress window shown: a worker copy runs its calls to their end.
    EXPECT_EQ(CEngineBindings(window, workerHost).CallCancelFlag(), nullptr);

    CProgressModel progress(&ui);
    progress.Show();
    CEngineBindings worker(window, workerHost);
    EXPECT_EQ(worker.CallCancelFlag(), &progress.cancelFlag);
    EXPECT_EQ(window.CallCancelFlag(), nullptr);
    EXPECT_EQ(CEngineBindings(worker).CallCancelFlag(), &progress.cancelFlag);
    EXPECT_EQ(worker.DigestOriginal(file, digest, nullptr), 0);

    progress.RequestCancel();
    EXPECT_EQ(worker.DigestOriginal(file, digest, nullptr), -1);
    // The window's own bindings finish what they start (the read-back after the archive is
    // in place no longer cancels).
    EXPECT_EQ(window.DigestOriginal(file, digest, nullptr), 0);

    // A run on the window's own bindings (the self-decryptor's) stops on its window's flag
    // while the scope lasts, and only then.
    {
        const ScopedCallCancel stop(window, progress.cancelFlag);
        EXPECT_EQ(window.DigestOriginal(file, digest, nullptr), -1);
    }
    EXPECT_EQ(window.CallCancelFlag(), nullptr);
    EXPECT_EQ(window.DigestOriginal(file, digest, nullptr), 0);

    progress.Close();
    EXPECT_EQ(CEngineBindings(window, workerHost).CallCancelFlag(), nullptr);
    // A window shown through another host is not this one's.
    CProgressModel elsewhere(&workerHost);
    elsewhere.Show();
    EXPECT_EQ(CEngineBindings(window, workerHost).CallCancelFlag(), nullptr);
    elsewhere.Close();
}

}  // namespace
}  // namespace bindings_test
