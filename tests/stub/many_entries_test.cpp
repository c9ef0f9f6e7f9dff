// The self-decryptor's reading side on files of more than 256 entries: every row listed,
// newest first, and the files extracted byte for byte.
#include "stub_fixture.h"
#include "test_files.h"

namespace stub_test {
namespace {

std::string NameOf(int i) { return "f" + std::to_string(1000000 + i).substr(1); }

// count plain entries, each holding its own name.
std::vector<HandEntry> PlainEntries(int count) {
    std::vector<HandEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) entries.push_back({NameOf(i), NameOf(i), 0});
    return entries;
}

TEST_F(StubTest, FilesOfMoreThan256EntriesAreListedAndExtractedWhole) {
    for (const int count : {257, 1000}) {
        SCOPED_TRACE(count);
        window.reset();
        ASSERT_TRUE(WriteSelfDecryptingFile(PlainEntries(count)));
        ASSERT_TRUE(StartWithPassPhrase());
        ASSERT_EQ(Window().Rows().size(), static_cast<size_t>(count));
        EXPECT_EQ(Window().Rows().front().fileName, NameOf(count - 1));
        EXPECT_EQ(Window().Rows().back().fileName, NameOf(0));
        Window().destinationFolder = destination + std::to_string(count);
        Window().ExtractAll();
        EXPECT_EQ(Listing(destination + std::to_string(count)).size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(ReadFile(destination + std::to_string(count) + "/" + NameOf(i)), NameOf(i)) << i;
        EXPECT_TRUE(ui.MessageTexts().empty());
    }
}

// 100,000 entries: every row, and a selection from both ends and the middle extracted.
TEST_F(StubTest, OneHundredThousandEntriesAreListedAndTheirFilesFound) {
    constexpr int kCount = 100000;
    ASSERT_TRUE(WriteSelfDecryptingFile(PlainEntries(kCount)));
    ASSERT_TRUE(StartWithPassPhrase());
    const std::vector<StubRow>& rows = Window().Rows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kCount));
    for (int row = 0; row < kCount; ++row) {
        ASSERT_EQ(rows[row].fileName, NameOf(kCount - 1 - row)) << row;
        ASSERT_EQ(rows[row].size, "7") << row;
    }
    Window().Extract({0, kCount / 2, kCount - 1});
    EXPECT_EQ(Listing(destination), (std::vector<std::string>{NameOf(0), NameOf(kCount / 2 - 1), NameOf(kCount - 1)}));
    for (const int i : {0, kCount / 2 - 1, kCount - 1}) EXPECT_EQ(ReadFile(destination + NameOf(i)), NameOf(i));
    EXPECT_TRUE(ui.MessageTexts().empty());
}

}  // namespace
}  // namespace stub_test
