// Each row of an opened archive keeps the entry it stands for through removals elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/filelist.h"

namespace {

struct ForgetCase {
    const char* name;
    std::vector<int> rowEntries;   // before
    std::vector<int> removed;      // entries that left the archive
    std::vector<int> keptRows;     // the rows that stay, by their position before
    std::vector<int> entriesAfter; // their entries after
};

void PrintTo(const ForgetCase& c, std::ostream* os) { *os << c.name; }

class ForgetEntriesTest : public ::testing::TestWithParam<ForgetCase> {};

TEST_P(ForgetEntriesTest, RemovedRowsGoAndLaterEntriesMoveDown) {
    const ForgetCase& c = GetParam();
    CFileListModel list;
    for (size_t i = 0; i < c.rowEntries.size(); ++i) {
        const int row = list.AppendRow(IMAGE_NONE, "row" + std::to_string(i));
        list.SetEntry(row, c.rowEntries[i]);
    }
    list.ForgetEntries(c.removed);
    ASSERT_EQ(list.RowCount(), static_cast<int>(c.keptRows.size()));
    for (int row = 0; row < list.RowCount(); ++row) {
        EXPECT_EQ(list.GetCell(row, COL_NAME).text, "row" + std::to_string(c.keptRows[row])) << row;
        EXPECT_EQ(list.Entry(row), c.entriesAfter[row]) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForgetEntriesTest,
    ::testing::Values(
        ForgetCase{"Middle", {0, 1, 2}, {1}, {0, 2}, {0, 1}},
        // A self-decryptor's files start at entry 2.
        ForgetCase{"SelfDecryptor", {2, 3, 4, 5}, {2, 4}, {1, 3}, {2, 3}},
        // Rows in another order than the entries, the removed ones given out of order.
        ForgetCase{"RowsOutOfEntryOrder", {3, 0, 4, 1, 2}, {4, 1}, {0, 1, 4}, {2, 0, 1}},
        // A row without an entry never goes and keeps having none.
        ForgetCase{"RowWithoutEntry", {0, -1, 1}, {0}, {1, 2}, {-1, 0}},
        ForgetCase{"EntryNoRowShows", {0, 2}, {1}, {0, 1}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowEntriesTest, EntriesOfFollowTheRowsNotTheirPositions) {
    CFileListModel list;
    for (const int entry : {5, 2, 7}) list.SetEntry(list.AppendRow(IMAGE_NONE, "x"), entry);
    list.AppendRow(IMAGE_NONE, "no entry");
    EXPECT_EQ(list.EntriesOf({2, 0, 3, 9}), (std::vector<int>{7, 5}));
    list.DeleteRow(0);
    EXPECT_EQ(list.Entry(0), 2);
    EXPECT_EQ(list.Entry(1), 7);
    EXPECT_EQ(list.Entry(2), -1);
    EXPECT_EQ(list.Entry(3), -1);
}

}  // namespace
