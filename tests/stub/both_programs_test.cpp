// The self-decryptor and the main program extract the same self-decrypting file with the
// same outcome: the same files land, and each entry that cannot be extracted (damaged, or
// blocked where it goes) is reported by both, by name, while the others come out.
#include <filesystem>
#include <functional>
#include <ostream>

#include "archive/sefileinfo.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "stub_fixture.h"
#include "test_files.h"
#include "window/tessarindlg.h"

namespace stub_test {
namespace {

struct BlockedCase {
    const char* why;
    HandEntry entry;                       // the entry between two good ones
    std::function<void(const std::string&)> block;  // done to each destination first
    std::string named;                     // what both reports name
};

void PrintTo(const BlockedCase& value, std::ostream* out) { *out << value.why; }

class BothProgramsTest : public StubTest, public ::testing::WithParamInterface<BlockedCase> {
protected:
    // The main window opens `program` and extracts every file into `into`; its messages.
    std::vector<std::string> ExtractWithTheMainProgram(const std::string& into) {
        ScriptedUiHost mainUi;
        CTessarinDlg main(mainUi, plat::WithTrailingSeparator(SEALVANE_BIN_DIR));
        EXPECT_TRUE(main.Initialise({}));
        mainUi.QueueOpenPaths({program});
        mainUi.QueuePassPhrase(DIALOG_OK, PASS_PHRASE);
        main.OnOpenArchive();
        EXPECT_EQ(main.List().RowCount(), 3);
        mainUi.Clear();
        mainUi.QueueFolder(into);
        main.ExtractAll();
        main.JoinWorker();
        return mainUi.MessageTexts();
    }
};

TEST_P(BothProgramsTest, SameFilesLandAndTheSameEntryIsReported) {
    const BlockedCase& c = GetParam();
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<HandEntry>{
        {"first.txt", "1", 0}, c.entry, {"\\docs\\last.txt", "3", 0}}));
    const std::string mainOut = scratch / "main/";
    for (const auto& folder : {destination, mainOut}) {
        ASSERT_TRUE(plat::CreateFolderTree(folder));
        if (c.block) c.block(folder);
    }

    ASSERT_TRUE(StartWithPassPhrase());
    ui.Clear();
    Window().ExtractAll();
    const std::vector<std::string> stubTexts = ui.MessageTexts();
    const std::vector<std::string> mainTexts = ExtractWithTheMainProgram(mainOut);

    EXPECT_EQ(ReadFile(destination + "first.txt"), "1");
    EXPECT_EQ(ReadFile(destination + "docs/last.txt"), "3");
    EXPECT_EQ(Listing(destination), Listing(mainOut));
    for (const auto* texts : {&stubTexts, &mainTexts}) {
        ASSERT_EQ(texts->size(), 1u) << ::testing::PrintToString(*texts);
        EXPECT_NE(texts->front().find(c.named), std::string::npos) << texts->front();
    }
}

const BlockedCase kBlockedCases[] = {
    {"a file where its sub-folder goes", {"\\sub\\x.txt", "x", 0},
     [](const std::string& out) { WriteFile(out + "sub", "in the way"); }, "sub: Not a directory"},
    {"a folder at its name", {"x.txt", "x", 0}, [](const std::string& out) { plat::CreateFolderTree(out + "x.txt/"); },
     "x.txt"},
    {"a name too long", {std::string(300, 'n'), "x", 0}, nullptr, std::string(300, 'n') + ": File name too long"},
    {"compressed data that is no gzip stream", {"bad.txt.gz", "not gzip at all", FLAG_COMPRESSED}, nullptr,
     "Error occurred while Uncompressing the file."},
    {"encrypted data cut short", {"short.txt.~en", "abc", FLAG_DES}, nullptr, "short.txt"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BothProgramsTest, ::testing::ValuesIn(kBlockedCases),
                         [](const ::testing::TestParamInfo<BlockedCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace stub_test
