// A compressed and encrypted entry of a megabyte or more is uncompressed while it is
// decrypted (the component follows the engine's output). The two calls give what they
// give one after the other: the file, or for damaged data the same result and messages as
// a small entry whose steps run one after the other; a stopped decryption leaves nothing;
// an entry only named ".gz" leaves no uncompressed copy behind.
#include <sys/stat.h>

#include <atomic>
#include <ostream>

#include "archive/entryname.h"
#include "archive/sefileinfo.h"
#include "bindings_fixture.h"
#include "bindings/scopedworkingfolder.h"

namespace bindings_test {
namespace {

constexpr int kTripleDesDecrypt = 6;
const uint32_t kFlags = FLAG_COMPRESSED | FLAG_3DES;

// Lines of text with numbers: compresses about three to one, like documents.
std::string TextOf(size_t size, unsigned seed) {
    std::string text;
    unsigned state = seed;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += "line " + std::to_string(state % 100000) + " of the quarterly report, budget " +
                std::to_string((state >> 8) % 977) + "\n";
    }
    text.resize(size);
    return text;
}

struct StepsRun {
    int decrypted = 0;
    int uncompressed = 0;
    std::vector<std::string> messages;
    std::string result;  // the finished file in the work folder, "" when missing
    size_t storedSize = 0;
};

// Stored bytes from which the two steps run side by side.
constexpr size_t kSideBySide = 1024 * 1024;

class OverlappedStages : public BindingsTest {
protected:
    // Makes entry name from content (optionally with one ciphertext byte in its middle
    // changed) and takes it through both steps in entry scope 5, as extraction does.
    StepsRun Extract(const std::string& name, const std::string& content, bool damaged = false) {
        WriteFile(root + name, content);
        MakeEncryptedEntry(root + name, kFlags, "stored");
        std::string stored = ReadBytes(work + "stored");
        std::remove((work + "stored").c_str());
        if (damaged) stored[stored.size() / 2] ^= 0x5a;
        CEngineBindings extractor = Bindings();
        extractor.SetWorkFolder(work);
        const ScopedWorkingFolder scope(extractor, 'e', 5);
        const std::string entryName = name + COMPRESSED_SUFFIX + ENCRYPTED_SUFFIX;
        WriteFile(work + scope.WorkingName(entryName), stored);
        StepsRun run;
        run.storedSize = stored.size();
        run.decrypted = extractor.DecryptEntryFile(entryName, kTripleDesDecrypt, true, false);
        if (run.decrypted == 0) run.uncompressed = extractor.UncompressInWorkFolder(entryName, kFlags);
        run.messages = ui.MessageTexts();
        struct stat st;
        const std::string finished = work + scope.WorkingName(name);
        if (stat(finished.c_str(), &st) == 0) run.result = ReadBytes(finished);
        return run;
    }
};

TEST_F(OverlappedStages, GiveTheFileAndLeaveOnlyTheWorkingFilesOfTheSteps) {
    const std::string content = TextOf(12 * 1024 * 1024 + 123, 1);
    const StepsRun run = Extract("report.txt", content);
    ASSERT_GE(run.storedSize, kSideBySide);
    EXPECT_EQ(run.decrypted, 0);
    EXPECT_EQ(run.uncompressed, 0);
    EXPECT_EQ(run.messages, std::vector<std::string>{});
    EXPECT_TRUE(run.result == content) << "the uncompressed file differs";
    EXPECT_EQ(FilesBelow(work), (std::vector<std::string>{"e5~report.txt", "e5~report.txt.gz",
                                                          "e5~report.txt.gz.~en"}));
}

TEST_F(OverlappedStages, DamagedDataFailsAsWhenTheStepsRunOneAfterTheOther) {
    // The small entry's steps run one after the other; the large one's side by side.
    const StepsRun small = Extract("small.txt", TextOf(200 * 1000, 2), true);
    ui.Clear();
    std::remove((work + "e5~small.txt.gz").c_str());
    std::remove((work + "e5~small.txt.gz.~en").c_str());
    const StepsRun large = Extract("small.txt", TextOf(12 * 1024 * 1024, 2), true);
    ASSERT_LT(small.storedSize, kSideBySide);
    ASSERT_GE(large.storedSize, kSideBySide);
    ASSERT_EQ(small.decrypted, 0);
    ASSERT_NE(small.uncompressed, 0);
    EXPECT_EQ(large.decrypted, small.decrypted);
    EXPECT_EQ(large.uncompressed, small.uncompressed);
    EXPECT_EQ(large.messages, small.messages);
    EXPECT_EQ(large.result, "");
    EXPECT_EQ(FilesBelow(work), (std::vector<std::string>{"e5~small.txt.gz", "e5~small.txt.gz.~en"}));
}

TEST_F(OverlappedStages, AStoppedDecryptionLeavesNothingOfEitherStep) {
    const std::string content = TextOf(15 * 1024 * 1024, 3);
    WriteFile(root + "big.txt", content);
    MakeEncryptedEntry(root + "big.txt", kFlags, "big.txt.gz.~en");
    ASSERT_GE(ReadBytes(work + "big.txt.gz.~en").size(), kSideBySide);
    CEngineBindings extractor = Bindings();
    extractor.SetWorkFolder(work);
    std::atomic<int> flag{1};  // raised before the call: the engine stops at its first buffer
    extractor.StopCallsOn(&flag);
    EXPECT_NE(extractor.DecryptEntryFile("big.txt.gz.~en", kTripleDesDecrypt, true, false), 0);
    EXPECT_EQ(FilesBelow(work), std::vector<std::string>{"big.txt.gz.~en"});
    EXPECT_EQ(ui.MessageCount(), 0u);
}

TEST_F(OverlappedStages, AnEntryOnlyNamedGzKeepsNoUncompressedCopy) {
    // A gzip file stored encrypted but not compressed: decrypted into the work folder, then
    // placed; the next entry's decryption finds no stray copy of its uncompressed bytes.
    const std::string content = TextOf(15 * 1024 * 1024, 4);
    WriteFile(root + "data", content);
    CEngineBindings creator = Bindings();
    creator.SetWorkFolder(creationWork);
    std::vector<std::string> paths = {root + "data"};
    ASSERT_EQ(creator.CompressEntryFile(paths[0], paths, 0), 0);  // data.gz, a real gzip file
    ASSERT_EQ(creator.EncryptEntryFile(paths[0], FLAG_3DES, paths, 0), 0);
    WriteFile(work + "data.gz.~en", ReadBytes(paths[0]));
    ASSERT_GE(ReadBytes(paths[0]).size(), kSideBySide);
    WriteFile(work + "next.txt.~en", ReadBytes(paths[0]));

    CEngineBindings extractor = Bindings();
    extractor.SetWorkFolder(work);
    ASSERT_EQ(extractor.DecryptEntryFile("data.gz.~en", kTripleDesDecrypt, true, false), 0);
    ASSERT_EQ(extractor.DecryptEntryFile("next.txt.~en", kTripleDesDecrypt, true, false), 0);
    EXPECT_EQ(FilesBelow(work), (std::vector<std::string>{"data.gz", "data.gz.~en", "next.txt", "next.txt.~en"}));
    EXPECT_EQ(ui.MessageCount(), 0u);
}

}  // namespace
}  // namespace bindings_test
