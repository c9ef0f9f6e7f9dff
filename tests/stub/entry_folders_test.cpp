// Entries whose stored names meet, and names at the file system's length limit, through
// both extraction commands of the self-decryptor: every file comes back byte for byte.
#include "archive/sefileinfo.h"
#include "platform/files.h"
#include "stub_fixture.h"
#include "test_bytes.h"
#include "test_files.h"

namespace stub_test {
namespace {

using ::testing::IsEmpty;

// Two ways to extract everything: Extract All, or Extract with each row listed.
enum class Command { ExtractAll, ExtractEveryRow };

// Runs one command into a fresh folder below the destination and checks every file.
void ExtractAndCompare(CSelfDecryptorDlg& window, ScriptedUiHost& ui, const std::string& folder, Command command,
                       const std::vector<UserFile>& files) {
    SCOPED_TRACE(command == Command::ExtractAll ? "Extract All" : "Extract of every row");
    ui.Clear();
    window.destinationFolder = folder;
    if (command == Command::ExtractAll) {
        window.ExtractAll();
    } else {
        std::vector<int> rows;
        // Lists rows 0 to RowCount()-1, so every entry is selected.
        for (int row = 0; row < window.RowCount(); ++row) rows.push_back(row);
        window.Extract(rows);
    }
    for (const auto& file : files) {
        // The trace is cut to 40 characters so the 255-byte names stay readable in failures.
        SCOPED_TRACE(RelativePath(file).substr(0, 40));
        EXPECT_EQ(ReadFile(folder + RelativePath(file)), file.content);
    }
    EXPECT_THAT(ui.MessageTexts(), IsEmpty());
    // Success means no message at all and no work folder left behind.
    EXPECT_FALSE(plat::FolderExists(window.WorkFolder()));
}

struct MeetingCase {
    const char* what;
    std::vector<UserFile> files;
};

// Text followed by pattern bytes, so the two contents never match.
const std::string kFirst = "first file\n" + PatternBytes(300, 7);
// Bytes a gzip reader takes for a stream: the plain file must not be mistaken for one.
const std::string kSecond = std::string("\x1f\x8b\x08\x00", 4) + PatternBytes(200, 8);

// Each pair holds one entry whose name plus .gz or .~en is the other entry's name, in both orders
// and under several ciphers, plus one name repeated in different folders.
const MeetingCase kMeetingCases[] = {
    {"compressed x.txt, plain x.txt.gz",
     {{"", "x.txt", kFirst, FLAG_COMPRESSED}, {"", "x.txt.gz", kSecond, 0}}},
    {"plain x.txt.gz, compressed x.txt",
     {{"", "x.txt.gz", kSecond, 0}, {"", "x.txt", kFirst, FLAG_COMPRESSED}}},
    {"compressed and encrypted x.txt, encrypted x.txt.gz",
     {{"", "x.txt", kFirst, FLAG_COMPRESSED | FLAG_3DES}, {"", "x.txt.gz", kSecond, FLAG_3DES}}},
    {"encrypted x.txt.gz, compressed and encrypted x.txt",
     {{"", "x.txt.gz", kSecond, FLAG_DES}, {"", "x.txt", kFirst, FLAG_COMPRESSED | FLAG_DES}}},
    {"encrypted r.txt, plain r.txt.~en",
     {{"", "r.txt", kFirst, FLAG_DESX}, {"", "r.txt.~en", kSecond, 0}}},
    {"one name in two folders, plain and compressed",
     {{"\\a\\", "x.txt", kFirst, 0},
      {"\\b\\", "x.txt", kSecond, 0},
      {"\\c\\", "y.txt", kFirst, FLAG_COMPRESSED | FLAG_2DES},
      {"\\d\\", "y.txt", kSecond, FLAG_COMPRESSED | FLAG_2DES}}},
};

void PrintTo(const MeetingCase& c, std::ostream* out) { *out << c.what; }

class StubMeetingNamesTest : public StubTest, public ::testing::WithParamInterface<MeetingCase> {};

TEST_P(StubMeetingNamesTest, BothCommandsGiveEveryFileItsOwnBytes) {
    ASSERT_TRUE(WriteSelfDecryptingFile(GetParam().files));
    ASSERT_TRUE(StartWithPassPhrase());
    // Both commands run on the same window, each into its own folder.
    ExtractAndCompare(Window(), ui, scratch / "all/", Command::ExtractAll, GetParam().files);
    ExtractAndCompare(Window(), ui, scratch / "rows/", Command::ExtractEveryRow, GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(Pairs, StubMeetingNamesTest, ::testing::ValuesIn(kMeetingCases),
                         [](const ::testing::TestParamInfo<MeetingCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// A name of `length` bytes that begins with `first` and ends in ".txt".
std::string NameOfLength(char first, size_t length) {
    // One leading byte, length - 5 n's and the 4 bytes of .txt make length bytes: 253 gives 1 +
    // 248 + 4.
    return first + std::string(length - 5, 'n') + ".txt";
}

// Names of 253 and 255 bytes are too long to gain a .gz or .~en suffix and stay within 255 bytes.
TEST_F(StubTest, NamesOf253And255BytesComeBackUnderEveryStorage) {
    std::vector<UserFile> files;
    // Each length goes through plain, compressed, encrypted, and compressed-plus-encrypted
    // storage.
    const uint32_t storages[] = {0, FLAG_COMPRESSED, FLAG_3DES, FLAG_COMPRESSED | FLAG_DES};
    char first = 'a';
    for (const size_t length : {253u, 255u})
        for (const uint32_t flags : storages) {
            // first runs from a to h, so every name is distinct and each file holds 100 + first
            // bytes of its own pattern ('a' gives 197).
            files.push_back({"", NameOfLength(first, length), PatternBytes(100 + first, first), flags});
            ++first;
        }
    // A 255-byte name in nested folders, compressed and encrypted.
    files.push_back({"\\deep\\folder\\", NameOfLength('z', 255), "in a folder", FLAG_COMPRESSED | FLAG_3DES});
    ASSERT_TRUE(WriteSelfDecryptingFile(files));
    ASSERT_TRUE(StartWithPassPhrase());
    ExtractAndCompare(Window(), ui, scratch / "all/", Command::ExtractAll, files);
    ExtractAndCompare(Window(), ui, scratch / "rows/", Command::ExtractEveryRow, files);
    // Eight top files plus the deep one, and the two folders deep/ and deep/folder/.
    EXPECT_EQ(Listing(scratch / "all/").size(), files.size() + 2);  // the two folders
}

}  // namespace
}  // namespace stub_test
