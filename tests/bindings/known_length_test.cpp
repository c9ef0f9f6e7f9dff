// DecryptEntryFile told the entry's stored size and last four bytes by the caller that
// just wrote them: every entry file comes out as when the length is read from the file,
// damaged ones are refused with the same message, and odd ciphertexts still decrypt.
#include <cerrno>
#include <cstdio>

#include "archive/sefileinfo.h"
#include "bindings_fixture.h"

namespace bindings_test {
namespace {

std::string LittleEndian32(uint32_t value) {
    return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 24)};
}

struct EntryCase {
    const char* name;
    std::string plain;      // encrypted for the case when entryFile is empty
    std::string entryFile;  // bytes of the work-folder file, written by hand
    int expected;
};
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class KnownLength : public BindingsTest, public ::testing::WithParamInterface<EntryCase> {
protected:
    // The outcome of one decryption into the destination: result, messages, file.
    struct Outcome {
        int result;
        std::vector<std::string> messages;
        std::string output;
    };
    Outcome Decrypt(const std::string& entryFile, bool lengthGiven) {
        WriteFile(work + "e.txt.~en", entryFile);
        ui.Clear();
        CEngineBindings bindings = Bindings();
        uint8_t last[4] = {};
        for (size_t i = 0; i < 4 && i < entryFile.size(); ++i)
            last[3 - i] = static_cast<uint8_t>(entryFile[entryFile.size() - 1 - i]);
        const int result = lengthGiven ? bindings.DecryptEntryFile("e.txt.~en", 6, false, false,
                                                                   static_cast<uint32_t>(entryFile.size()), last)
                                       : bindings.DecryptEntryFile("e.txt.~en", 6, false, false);
        Outcome outcome{result, ui.MessageTexts(), ReadBytes(destination + "e.txt")};
        std::remove((destination + "e.txt").c_str());
        return outcome;
    }
};

TEST_P(KnownLength, ComesOutAsWhenTheLengthIsReadFromTheFile) {
    const EntryCase& c = GetParam();
    std::string entryFile = c.entryFile;
    if (entryFile.empty() && !c.plain.empty()) {
        WriteFile(root + "plain.txt", c.plain);
        MakeEncryptedEntry(root + "plain.txt", FLAG_3DES, "made.~en");
        entryFile = ReadBytes(work + "made.~en");
    }
    const Outcome read = Decrypt(entryFile, false);
    const Outcome given = Decrypt(entryFile, true);
    EXPECT_EQ(given.result, c.expected);
    EXPECT_EQ(given.result, read.result);
    EXPECT_EQ(given.messages, read.messages);
    EXPECT_EQ(given.output, read.output);
    if (!c.plain.empty()) {
        EXPECT_EQ(given.output, c.plain);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KnownLength,
    ::testing::Values(EntryCase{"ThreeThousandBytes", std::string(3117, 'p'), "", 0},
                      EntryCase{"OneByte", "x", "", 0},
                      EntryCase{"WholeBlocks", "12345678", "", 0},
                      EntryCase{"Empty", "", "", -2},
                      EntryCase{"ThreeBytes", "", "xyz", -2},
                      EntryCase{"LengthOneMoreThanCiphertext", "", std::string(8, 'c') + LittleEndian32(9), -2},
                      EntryCase{"LengthAllOnes", "", std::string(16, 'c') + LittleEndian32(0xFFFFFFFF), -2},
                      EntryCase{"ZeroLength", "", LittleEndian32(0), 0},
                      // Not whole blocks before the field: it is cut off the file first.
                      EntryCase{"ThirteenByteCiphertext", "", std::string(13, 'c') + LittleEndian32(13), 0}),
    [](const auto& test) { return std::string(test.param.name); });

// A working file the engine cannot read goes up to the pipeline unshown, with its reason
// and path, as when its length cannot be read from it.
TEST_F(BindingsTest, AnUnreadableWorkingFileGoesUpToThePipelineWithTheLengthGiven) {
    const uint8_t last[4] = {3, 0, 0, 0};
    CEngineBindings bindings = Bindings();
    EXPECT_EQ(bindings.DecryptEntryFile("e.txt.~en", 6, true, false, 12, last), -3);
    EXPECT_EQ(bindings.LastFileError(), ENOENT);
    EXPECT_EQ(bindings.LastFilePath(), work + "e.txt.~en");
    EXPECT_EQ(ui.MessageCount(), 0u);
    EXPECT_TRUE(FilesBelow(work).empty());
}

}  // namespace
}  // namespace bindings_test
