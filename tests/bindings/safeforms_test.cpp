// Damaged entry files and failing decryptions leave an existing file as it was.
#include <errno.h>

#include "bindings_fixture.h"
#include "archive/sefileinfo.h"

namespace bindings_test {
namespace {

const std::string kExisting = "the file that was there before";

std::string LittleEndian32(uint32_t value) {
    return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 24)};
}

struct DamagedCase {
    const char* name;
    std::string entryFile;  // bytes of the work-folder file
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedEntryFile : public BindingsTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedEntryFile, IsRefusedAndTheExistingFileIsUntouched) {
    const DamagedCase& param = GetParam();
    WriteFile(work + "e.txt.~en", param.entryFile);
    WriteFile(destination + "e.txt", kExisting);

    for (const bool ask : {false, true}) {
        ui.Clear();
        ui.QueueAnswer(MsgAnswer::Yes);
        EXPECT_EQ(Bindings().DecryptEntryFile("e.txt.~en", 6, false, ask), -2);
        EXPECT_EQ(ReadBytes(destination + "e.txt"), kExisting);
        EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"e.txt"});
        const auto texts = ui.MessageTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back().find("damaged"), std::string::npos) << texts.back();
        EXPECT_EQ(ui.Messages().back().icon, MsgIcon::Stop);
    }
    // Into the work folder, where no question is asked, the same refusal.
    ui.Clear();
    WriteFile(work + "e.txt", kExisting);
    EXPECT_EQ(Bindings().DecryptEntryFile("e.txt.~en", 6, true, true), -2);
    EXPECT_EQ(ReadBytes(work + "e.txt"), kExisting);
    EXPECT_EQ(ui.MessageCount(), 1u);

    // A compressed entry is named as the person's file, without the format's ".gz".
    ui.Clear();
    WriteFile(work + "e.txt.gz.~en", param.entryFile);
    EXPECT_EQ(Bindings().DecryptEntryFile("e.txt.gz.~en", 6, true, true), -2);
    ASSERT_EQ(ui.MessageCount(), 1u);
    EXPECT_EQ(ui.MessageTexts().back().substr(ui.MessageTexts().back().rfind('\n') + 1), "e.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedEntryFile,
    ::testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"OneByte", "x"}, DamagedCase{"ThreeBytes", "xyz"},
                      DamagedCase{"LengthOnlyButNotZero", LittleEndian32(1)},
                      DamagedCase{"LengthOneMoreThanCiphertext", std::string(8, 'c') + LittleEndian32(9)},
                      DamagedCase{"LengthTwoGigabytes", std::string(16, 'c') + LittleEndian32(0x7FFFFFFF)},
                      DamagedCase{"LengthAllOnes", std::string(16, 'c') + LittleEndian32(0xFFFFFFFF)}),
    [](const auto& test) { return std::string(test.param.name); });

// A working file that is not there is a file error for the pipeline to report: nothing is
// shown here, the reason and the file are kept for it, the existing file stays.
TEST_F(BindingsTest, MissingWorkingFileGoesUpToThePipeline) {
    WriteFile(destination + "e.txt", kExisting);
    for (const bool intoWorkFolder : {false, true}) {
        ui.Clear();
        ui.QueueAnswer(MsgAnswer::Yes);
        CEngineBindings bindings = Bindings();
        EXPECT_EQ(bindings.DecryptEntryFile("e.txt.~en", 6, intoWorkFolder, true), -3);
        EXPECT_EQ(bindings.LastFileError(), ENOENT);
        EXPECT_EQ(bindings.LastFilePath(), work + "e.txt.~en");
        for (const std::string& text : ui.MessageTexts()) EXPECT_EQ(text, "Overwrite existing file?");
        EXPECT_EQ(ReadBytes(destination + "e.txt"), kExisting);
        EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"e.txt"});
    }
}

// The limits themselves are accepted: a length equal to the ciphertext, and zero.
TEST_F(BindingsTest, LengthsUpToTheCiphertextAreAccepted) {
    WriteFile(root + "eight.bin", "12345678");
    MakeEncryptedEntry(root + "eight.bin", FLAG_3DES, "eight.bin.~en");
    ASSERT_EQ(ReadBytes(work + "eight.bin.~en").size(), 12u);
    EXPECT_EQ(Bindings().DecryptEntryFile("eight.bin.~en", 6, false, true), 0);
    EXPECT_EQ(ReadBytes(destination + "eight.bin"), "12345678");

    WriteFile(work + "zero.bin.~en", LittleEndian32(0));
    EXPECT_EQ(Bindings().DecryptEntryFile("zero.bin.~en", 6, false, true), 0);
    EXPECT_TRUE(FilesBelow(destination) == (std::vector<std::string>{"eight.bin", "zero.bin"}));
    EXPECT_EQ(ReadBytes(destination + "zero.bin"), "");
    EXPECT_EQ(ui.MessageCount(), 0u);
}

// A failed decryption (here the engine refuses the operation code) is reported as a
// failure and never truncates or replaces the existing file.
TEST_F(BindingsTest, AFailedDecryptionReturnsFailureAndKeepsTheExistingFile) {
    WriteFile(root + "f.txt", "fresh");
    MakeEncryptedEntry(root + "f.txt", FLAG_3DES, "f.txt.~en");
    WriteFile(destination + "f.txt", kExisting);
    ui.QueueAnswer(MsgAnswer::Yes);
    EXPECT_EQ(Bindings().DecryptEntryFile("f.txt.~en", 10, false, true), -2);
    EXPECT_EQ(ReadBytes(destination + "f.txt"), kExisting);
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"f.txt"});
    ASSERT_EQ(ui.MessageCount(), 2u);
    EXPECT_EQ(ui.Messages()[1].text, "Error occurred while decrypting the file(s).");
}

TEST_F(BindingsTest, AFailedUncompressionKeepsTheExistingFile) {
    WriteFile(work + "g.txt.gz", "this is not gzip data at all");
    WriteFile(destination + "g.txt", kExisting);
    ui.QueueAnswer(MsgAnswer::Yes);
    EXPECT_EQ(Bindings().UncompressEntryFile("g.txt.gz", FLAG_COMPRESSED, true), -2);
    EXPECT_EQ(ReadBytes(destination + "g.txt"), kExisting);
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"g.txt"});
    ASSERT_EQ(ui.MessageCount(), 2u);
    EXPECT_EQ(ui.Messages()[1].text, "Error occurred while Uncompressing the file.");
}

// Names whose suffixes do not match their flags cannot name their output.
TEST_F(BindingsTest, NamesWithoutTheirSuffixesAreRefused) {
    WriteFile(work + "h.txt", "12345678" + LittleEndian32(3));
    WriteFile(work + ".~en", "12345678" + LittleEndian32(3));
    EXPECT_EQ(Bindings().DecryptEntryFile("h.txt", 6, false, false), -2);
    EXPECT_EQ(Bindings().DecryptEntryFile(".~en", 6, false, false), -2);
    EXPECT_EQ(Bindings().DecryptEntryFile("\\docs\\.~en", 6, false, false), -2);
    EXPECT_EQ(Bindings().DecryptEntryFile("...~en", 6, false, false), -2);
    EXPECT_EQ(Bindings().UncompressEntryFile("h.txt", FLAG_COMPRESSED, false), -2);
    EXPECT_EQ(Bindings().UncompressEntryFile("h.txt.gz", FLAG_COMPRESSED | FLAG_DES, false), -2);
    EXPECT_EQ(Bindings().UncompressEntryFile(".gz", FLAG_COMPRESSED, false), -2);
    EXPECT_EQ(Bindings().UncompressEntryFile("...gz", FLAG_COMPRESSED, false), -2);
    EXPECT_TRUE(FilesBelow(destination).empty());
    EXPECT_EQ(ui.MessageCount(), 8u);
    for (const std::string& text : ui.MessageTexts())
        EXPECT_EQ(text.rfind("Unsafe file name in the archive", 0), 0u) << text;
}

}  // namespace
}  // namespace bindings_test
