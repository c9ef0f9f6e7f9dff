// A compressed and encrypted entry of a megabyte or more is uncompressed while it is
// decrypted (the component follows the engine's output), and a row's file told its
// encryption beforehand is encrypted while it is compressed (the engine follows the
// component's output). The calls give what they give one after the other: the same bytes,
// or for damaged data the same result and messages as a small entry whose steps run one
// after the other; a stopped step leaves nothing of either; an entry only named ".gz"
// leaves no uncompressed copy behind.
#include <sys/stat.h>

#include <atomic>
#include <ostream>

#include "archive/entryname.h"
#include "archive/sefileinfo.h"
#include "bindings_fixture.h"
#include "bindings/scopedworkingfolder.h"
#include "platform/files.h"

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
    bool uncompressedWhileDecrypting = false;  // the finished file there when decryption returned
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
        run.uncompressedWhileDecrypting = plat::FileExists(work + scope.WorkingName(name));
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
    EXPECT_TRUE(run.uncompressedWhileDecrypting);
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

// The entry file of a row made by CompressEntryFile then EncryptEntryFile (with flags),
// told the encryption beforehand (toldFlags, 0 for not told), in row scope index.
struct RowFile {
    int compressed = 0;
    bool encryptedWhileCompressing = false;  // the encrypted file there when compression returned
    int encrypted = 0;
    std::string bytes;
};

class OverlappedCreation : public BindingsTest {
protected:
    RowFile MakeRow(const std::string& source, uint32_t toldFlags, uint32_t flags, int index) {
        CEngineBindings creator = Bindings();
        SetTestSessionKey(creator);
        creator.SetWorkFolder(creationWork);
        EXPECT_TRUE(plat::CreateFolderTree(creationWork));
        std::vector<std::string> paths = {source};
        const ScopedWorkingFolder row(creator, ROW_WORKING_TAG, index);
        RowFile made;
        if (toldFlags) bindings::EncryptWhileCompressing(creator, toldFlags);
        made.compressed = creator.CompressEntryFile(paths[0], paths, 0);
        if (made.compressed != 0) return made;
        made.encryptedWhileCompressing = plat::FileExists(paths[0] + ENCRYPTED_SUFFIX);
        made.encrypted = creator.EncryptEntryFile(paths[0], flags, paths, 0);
        if (made.encrypted == 0) made.bytes = ReadBytes(paths[0]);
        return made;
    }
};

TEST_F(OverlappedCreation, GivesTheBytesOfTheStepsOneAfterTheOther) {
    const std::string source = root + "report.txt";
    WriteFile(source, TextOf(12 * 1024 * 1024, 5) + PatternBytes(3 * 1024 * 1024, 6));
    const RowFile apart = MakeRow(source, 0, kFlags, 1);
    const RowFile beside = MakeRow(source, kFlags, kFlags, 2);
    // Told another algorithm than the one the row is encrypted with: encrypted again.
    const RowFile mistold = MakeRow(source, FLAG_COMPRESSED | FLAG_DES, kFlags, 3);
    ASSERT_EQ(apart.compressed, 0);
    ASSERT_EQ(apart.encrypted, 0);
    ASSERT_GE(apart.bytes.size(), kSideBySide);
    EXPECT_FALSE(apart.encryptedWhileCompressing);
    EXPECT_EQ(beside.compressed, 0);
    EXPECT_TRUE(beside.encryptedWhileCompressing);
    EXPECT_EQ(beside.encrypted, 0);
    EXPECT_TRUE(beside.bytes == apart.bytes) << "the entry file differs";
    EXPECT_TRUE(mistold.bytes == apart.bytes) << "the entry file differs";
    EXPECT_EQ(FilesBelow(creationWork),
              (std::vector<std::string>{"r1~report.txt.gz", "r1~report.txt.gz.~en", "r2~report.txt.gz",
                                        "r2~report.txt.gz.~en", "r3~report.txt.gz", "r3~report.txt.gz.~en"}));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
}

TEST_F(OverlappedCreation, AStoppedCompressionLeavesNothingOfEitherStep) {
    const std::string source = root + "big.txt";
    WriteFile(source, TextOf(15 * 1024 * 1024, 7));
    CEngineBindings creator = Bindings();
    SetTestSessionKey(creator);
    creator.SetWorkFolder(creationWork);
    ASSERT_TRUE(plat::CreateFolderTree(creationWork));
    std::atomic<int> flag{1};  // raised before the call: the component stops at its first buffer
    creator.StopCallsOn(&flag);
    std::vector<std::string> paths = {source};
    const ScopedWorkingFolder row(creator, ROW_WORKING_TAG, 0);
    bindings::EncryptWhileCompressing(creator, kFlags);
    EXPECT_NE(creator.CompressEntryFile(paths[0], paths, 0), 0);
    EXPECT_EQ(paths[0], source);
    EXPECT_EQ(FilesBelow(creationWork), std::vector<std::string>{});
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace bindings_test
