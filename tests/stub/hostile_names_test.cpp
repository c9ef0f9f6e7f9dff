// The hostile entry names through the self-decryptor's extraction: nothing is written
// outside the destination, and the good names still arrive.
#include <algorithm>

#include "archive/sefileinfo.h"
#include "hostile_names.h"
#include "platform/files.h"
#include "stub_fixture.h"
#include "test_files.h"

namespace stub_test {
namespace {

class StubHostileNameTest : public StubTest, public ::testing::WithParamInterface<EntryNameCase> {};

TEST_P(StubHostileNameTest, NothingIsWrittenOutsideTheDestination) {
    const std::string name(GetParam().name);
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<HandEntry>{
        {name, "hostile", 0},
        {name + ".gz", "hostile", FLAG_COMPRESSED},
        {"kept.txt", "good", 0},
    }));
    const std::string cage = scratch / "cage/";
    ASSERT_TRUE(WriteFile(cage + "marker", "m"));
    const auto outside = SnapshotTree(scratch.Path());
    if (name.empty()) {
        // The reader refuses a directory with an empty name: the file is no archive.
        EXPECT_FALSE(StartWithPassPhrase());
        EXPECT_EQ(SnapshotTree(scratch.Path()), outside);
        return;
    }
    ASSERT_TRUE(StartWithPassPhrase());
    Window().destinationFolder = cage + "dest/";
    Window().ExtractAll();
    Window().Extract({0, 1, 2});

    EXPECT_EQ(ReadFile(cage + "dest/kept.txt"), "good");
    // Outside the destination only the program's temporary folder may have changed.
    Window().End();
    auto now = SnapshotTree(scratch.Path());
    std::vector<std::string> added;
    for (const auto& item : now)
        if (item.rfind("cage/dest/", 0) != 0 && item != "cage/dest/" &&
            std::find(outside.begin(), outside.end(), item) == outside.end())
            added.push_back(item);
    EXPECT_TRUE(added.empty()) << ::testing::PrintToString(added);
    for (const auto& text : ui.MessageTexts())
        EXPECT_EQ(text.rfind("Unsafe file name in the archive", 0), 0u) << text;
}

INSTANTIATE_TEST_SUITE_P(Names, StubHostileNameTest, ::testing::ValuesIn(kHostileEntryNames));

}  // namespace
}  // namespace stub_test
