// Names in the main window's logic: files waiting to be added are checked like rows, names
// are compared in full, and a damaged directory is named as such.
#include "pipeline_fixture.h"

namespace {

constexpr char PASS_PHRASE[] = "names pass phrase";
constexpr char DUPLICATE[] = "The file with the same name is already existing in the list";

class NamesWindowTest : public PipelineTest {
protected:
    void OpenNewArchive(const std::vector<std::string>& files) {
        EnterNew("names.enc");
        for (const auto& file : files) AddFile(file);
        ASSERT_TRUE(Create(PASS_PHRASE));
        TakeMessages();
    }
};

TEST_F(NamesWindowTest, PendingFilesAreCheckedAgainstRowsAndEachOther) {
    OpenNewArchive({Source("listed.txt", "listed")});
    const std::string a = Source("a/x.txt", "a");
    const std::string b = Source("b/x.txt", "b");
    const std::string again = Source("c/listed.txt", "again");
    // A drop hands the add-files dialog the first of two of one name, and none of a name
    // already listed.
    std::vector<std::string> handed;
    ui_.QueueAddFileDialog([&handed](CAddFileDlg& dialog) {
        handed = dialog.fullPaths;
        return dialog.OnCancel();
    });
    W().OnDropFiles({a, b, again});
    EXPECT_EQ(ui_.AddFileDialogRuns(), 1);
    EXPECT_EQ(handed, std::vector<std::string>{a});
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{}));
    EXPECT_TRUE(W().SourcePaths().empty());
}

TEST_F(NamesWindowTest, LongNamesAreComparedInFull) {
    const std::string stem(254, 'n');
    EnterNew("long.enc");
    const std::string first = Source("one/" + stem + "a", "first");
    const std::string second = Source("two/" + stem + "b", "second");
    const std::string same = Source("three/" + stem + "a", "same");
    ui_.QueueOpenPaths({first, second, same});
    W().OnAddFiles();
    EXPECT_EQ(W().CompanionPaths(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{same + "\n\n" + DUPLICATE});
}

TEST_F(NamesWindowTest, ADamagedDirectoryIsShownAsCorrupted) {
    // The magic and a valid file fingerprint, but a trailer cut short.
    const std::string path = Root() + "short.enc";
    ASSERT_TRUE(WriteFile(path, std::string("0123456789") + "KOVtar0100" + std::string(16, '\0')));
    const std::string sealed = IndependentFingerprint(path);  // over all but the last 16 bytes
    ASSERT_EQ(sealed.size(), 16u);
    ASSERT_TRUE(WriteFile(path, std::string("0123456789") + "KOVtar0100" + sealed));
    ASSERT_TRUE(Open(path, {}) == false);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Corrupted File..", "Archive contains No files Inside"}));
    EXPECT_EQ(W().Mode(), WindowMode::NoArchive);
}

}  // namespace
