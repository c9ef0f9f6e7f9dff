// The folder Open File extracts into is reused only while it is still the private folder
// made for it, like the work folder.
#include <sys/stat.h>
#include <unistd.h>

#include "pipeline_fixture.h"
#include "platform/files.h"
#include "window_test_access.h"

namespace {

// This is the pass phrase used for the archive created in SetUp.
constexpr char PASS_PHRASE[] = "view pass phrase";

class ViewFolderTest : public PipelineTest {
protected:
    // Each test starts from a created one-row archive, with creation's messages drained.
    void SetUp() override {
        PipelineTest::SetUp();
        EnterNew("view.enc");
        AddFile(Source("letter.txt", "dear reader"));
        ASSERT_TRUE(Create(PASS_PHRASE));
        TakeMessages();
    }
    std::string ViewFolder() { return WindowTestAccess::ViewFolder(W()); }
    // Open File on the one row; the folder it extracted into.
    std::string OpenTheFile() {
        // The queued true answers the host's request to open the extracted document.
        W().List().SetSelected(0, true);
        ui_.QueueOpenDocumentResult(true);
        W().OnOpenFile();
        EXPECT_EQ(ReadFile(ViewFolder() + "letter.txt"), "dear reader");
        return ViewFolder();
    }
};

TEST_F(ViewFolderTest, AFolderNoLongerPrivateIsNotReused) {
    const struct {
        const char* why;
        std::function<void(const std::string&, const std::string&)> spoil;  // (folder, elsewhere)
    } spoils[] = {
        {"opened to others", [](const std::string& folder, const std::string&) { chmod(folder.c_str(), 0777); }},
        {"replaced by a link",
         [](const std::string& folder, const std::string& elsewhere) {
             plat::RemoveFolderTree(folder);
             // Dropping the trailing '/' puts the link at the folder's own name, where the
             // window's view folder points.
             std::string bare = folder;
             bare.pop_back();
             symlink(elsewhere.c_str(), bare.c_str());
         }},
    };
    for (const auto& spoil : spoils) {
        SCOPED_TRACE(spoil.why);
        const std::string first = OpenTheFile();
        // An untouched private folder must be reused, so only the spoil below can force a new
        // folder.
        EXPECT_EQ(OpenTheFile(), first) << "a private folder is reused";
        const std::string elsewhere = NewFolder(std::string("elsewhere-") + spoil.why);
        spoil.spoil(first, elsewhere);
        const std::string second = OpenTheFile();
        EXPECT_NE(second, first);
        EXPECT_TRUE(IsPrivateFolder(second));
        EXPECT_FALSE(PathExists(elsewhere + "letter.txt")) << "written through the link";
        // The link and folder are removed so the next spoil starts from a fresh first folder.
        std::string bare = first;
        bare.pop_back();
        unlink(bare.c_str());
        plat::RemoveFolderTree(first);
    }
}

}  // namespace
