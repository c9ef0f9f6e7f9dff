// Rows of an opened archive stand for their own entries: after additions, removals and
// rows dropped from the list alone, Remove and Extract of a row act on that row's entry.
#include "archive/entryname.h"
#include "operations/open.h"
#include "pipeline_fixture.h"
#include "platform/files.h"

namespace {

constexpr char PASS[] = "row pass";

class RowEntriesTest : public PipelineTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The person's files in the archive on disk, by name, in entry order.
    std::vector<std::string> NamesOnDisk(const std::string& archive) {
        std::vector<std::string> names;
        const std::vector<PayloadEntry> entries = Entries(archive);
        for (size_t i = FirstUserEntry(archive); i < entries.size(); ++i)
            names.push_back(DisplayName(entries[i].name, entries[i].flags));
        return names;
    }
    int RowOf(const std::string& name) {
        for (int row = 0; row < W().List().RowCount(); ++row)
            if (W().List().GetCell(row, COL_NAME).text == name) return row;
        return -1;
    }
    void RemoveRow(const std::string& name) {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        Select({row});
        ui_.QueueAnswer(MsgAnswer::Yes);  // the removal question
        W().OnRemove();
    }
    // Extracts each listed row alone and compares it with its source.
    void ExpectEachRowExtractsItsOwnFile() {
        for (int row = 0; row < W().List().RowCount(); ++row) {
            const std::string name = W().List().GetCell(row, COL_NAME).text;
            const std::string out = NewFolder("out" + std::to_string(++extractions_));
            ASSERT_EQ(ExtractSelected({row}, out), 0) << name;
            EXPECT_EQ(ReadFile(out + name), "contents of " + name) << name;
        }
    }
    int extractions_ = 0;
};

TEST_P(RowEntriesTest, RemoveAndExtractFollowTheRowsEntryWhateverHappenedToTheList) {
    std::map<std::string, std::string> sources;
    for (const char* name : {"one", "two", "three", "four", "five"})
        sources[name] = Source(name, std::string("contents of ") + name);
    EnterNew(GetParam());
    for (const char* name : {"one", "two", "three"}) AddFile(sources[name]);
    ASSERT_TRUE(Create(PASS));
    const std::string archive = W().OpenedArchivePath();
    AddToOpened({sources["four"]}, {RowSpec{}});
    AddToOpened({sources["five"]}, {RowSpec{true, "DES", false, false}});
    ASSERT_EQ(NamesOnDisk(archive), (std::vector<std::string>{"one", "two", "three", "four", "five"}));

    // A row leaves the list but not the archive: the others still name their entries.
    W().List().DeleteRow(RowOf("two"));
    RemoveRow("five");
    EXPECT_EQ(NamesOnDisk(archive), (std::vector<std::string>{"one", "two", "three", "four"}));
    RemoveRow("one");
    EXPECT_EQ(NamesOnDisk(archive), (std::vector<std::string>{"two", "three", "four"}));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"three", "four"}));
    ExpectEachRowExtractsItsOwnFile();

    // Opened again: one row per entry, each its own.
    W().ResetWindow();
    ASSERT_TRUE(Open(archive, {PASS}));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"two", "three", "four"}));
    AddToOpened({sources["one"]}, {RowSpec{}});
    RemoveRow("three");
    EXPECT_EQ(NamesOnDisk(archive), (std::vector<std::string>{"two", "four", "one"}));
    ExpectEachRowExtractsItsOwnFile();
    ExpectValidArchive(archive);
    ExpectNoUnscriptedCalls();
}

// "Keep at least one file" counts the archive's entries, not the rows the list shows.
TEST_P(RowEntriesTest, TheLastEntryStaysWhateverTheListShows) {
    EnterNew(GetParam());
    for (const char* name : {"one", "two"}) AddFile(Source(name, std::string("contents of ") + name));
    ASSERT_TRUE(Create(PASS));
    const std::string archive = W().OpenedArchivePath();
    W().List().DeleteRow(RowOf("two"));
    RemoveRow("one");  // the only row, not the only entry
    EXPECT_EQ(NamesOnDisk(archive), std::vector<std::string>{"two"});
    EXPECT_EQ(W().List().RowCount(), 0);
    ExpectValidArchive(archive);
    ExpectNoUnscriptedCalls();
}

INSTANTIATE_TEST_SUITE_P(Kinds, RowEntriesTest, ::testing::Values("rows.enc", "rows.exe"),
                         [](const auto& info) { return std::string(info.param).substr(5); });

}  // namespace
