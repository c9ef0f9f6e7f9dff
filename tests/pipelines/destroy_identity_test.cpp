// Delete Original destroys only the very file that was archived: not a file saved again
// under its name during the run, not a file that came there with a swapped folder.
#include <cstdio>

#include "pipeline_fixture.h"
#include "platform/files.h"

namespace {

constexpr char PASS_PHRASE[] = "identity pass phrase";

struct Swap {
    const char* why;
    // Done to the original at the moment originals are about to be destroyed; returns the
    // path of the file that was archived, wherever it is now ("" when it is gone for good).
    std::function<std::string(const std::string& original, const std::string& root)> swap;
};
void PrintTo(const Swap& value, std::ostream* out) { *out << value.why; }

class DestroyIdentity : public PipelineTest, public ::testing::WithParamInterface<Swap> {};

TEST_P(DestroyIdentity, OnlyTheArchivedFileIsDestroyed) {
    const std::string archived = std::string(4000, 'a') + "archived";
    const std::string original = Source("docs/report.txt", archived);
    EnterNew("id.enc");
    AddFile(original);
    ApplyRowSpec(W().List(), 0, {true, "3DES", true, true});
    std::string movedTo;
    ui_.WhenLabelShows("Deleting Files", [&] { movedTo = GetParam().swap(original, SourceFolder()); });
    ASSERT_TRUE(Create(PASS_PHRASE));

    // The file now at the original's name is another one: kept, and said so.
    EXPECT_EQ(ReadFile(original), "saved again");
    if (!movedTo.empty()) {
        EXPECT_EQ(ReadFile(movedTo), archived);
    }
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(original), std::string::npos) << messages[0];
    // The archive holds what was archived.
    ExpectValidArchive(Root() + "id.enc");
    const std::string out = NewFolder("out");
    ExtractAll(out);
    EXPECT_EQ(ReadFile(out + "report.txt"), archived);
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, DestroyIdentity,
    ::testing::Values(
        Swap{"saved again by write-new-then-rename",
             [](const std::string& original, const std::string&) {
                 EXPECT_TRUE(WriteFile(original + ".new", "saved again"));
                 EXPECT_EQ(std::rename((original + ".new").c_str(), original.c_str()), 0);
                 return std::string();
             }},
        Swap{"its folder swapped for another holding a file of that name",
             [](const std::string& original, const std::string& root) {
                 EXPECT_EQ(std::rename((root + "docs").c_str(), (root + "docs.old").c_str()), 0);
                 EXPECT_TRUE(WriteFile(original, "saved again"));
                 return root + "docs.old/report.txt";
             }}),
    [](const ::testing::TestParamInfo<Swap>& info) { return info.index == 0 ? "SavedAgain" : "FolderSwapped"; });

}  // namespace
