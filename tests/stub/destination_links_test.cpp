// Links and folders planted in the destination: extraction never writes through a link
// (the files outside stay as they were) and never into a folder that has a file's name;
// each such file is reported, a link at a file's name counts as an existing file.
#include <sys/stat.h>
#include <unistd.h>

#include "archive/sefileinfo.h"
#include "platform/files.h"
#include "stub_fixture.h"
#include "test_files.h"

namespace stub_test {
namespace {

using ::testing::UnorderedElementsAreArray;

// Indices matter below: 0 and 1 meet links at their names, 2 and 3 go into docs, which is a link,
// and 4 and 5 meet folders. The static keeps one vector for every call.
const std::vector<UserFile>& PlantedFiles() {
    static const std::vector<UserFile> files = {
        {"", "plain.txt", "plain, new", 0},
        {"", "packed.txt", "packed, new", FLAG_COMPRESSED},
        {"\\docs\\", "inner.txt", "inner, new", 0},
        {"\\docs\\", "secret.txt", "secret, new", FLAG_COMPRESSED | FLAG_3DES},
        {"", "inway.txt", "plain in the way", 0},
        {"", "inway2.txt", "encrypted in the way", FLAG_DES},
    };
    return files;
}

// lstat examines the link itself rather than its target; a missing path gives false.
bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// outside/ holds the files the links point at; in dest: docs -> outside, plain.txt and
// packed.txt -> files outside, folders named inway.txt and inway2.txt.
void Plant(const std::string& outside, const std::string& dest) {
    ASSERT_TRUE(WriteFile(outside + "plain.txt", "outside plain"));
    ASSERT_TRUE(WriteFile(outside + "packed.txt", "outside packed"));
    ASSERT_TRUE(WriteFile(outside + "inner.txt", "outside inner"));
    // Writing kept inside each name leaves a non-empty folder at inway.txt and inway2.txt.
    ASSERT_TRUE(WriteFile(dest + "inway.txt/kept", "kept"));
    ASSERT_TRUE(WriteFile(dest + "inway2.txt/kept", "kept"));
    // docs points at the whole outside folder, which already holds inner.txt, so writing through
    // it would show in the snapshot.
    ASSERT_EQ(symlink(outside.c_str(), (dest + "docs").c_str()), 0);
    ASSERT_EQ(symlink((outside + "plain.txt").c_str(), (dest + "plain.txt").c_str()), 0);
    ASSERT_EQ(symlink((outside + "packed.txt").c_str(), (dest + "packed.txt").c_str()), 0);
}

TEST_F(StubTest, NothingIsWrittenThroughALinkOrIntoAFolderInTheWay) {
    ASSERT_TRUE(WriteSelfDecryptingFile(PlantedFiles()));
    ASSERT_TRUE(StartWithPassPhrase());
    const struct {
        bool extractAll;
        bool overwriteWithoutPrompting;
        MsgAnswer answer;  // to "Overwrite existing file?"
    } cases[] = {
        {true, true, MsgAnswer::Yes},
        {false, true, MsgAnswer::Yes},
        {true, false, MsgAnswer::No},
        {false, false, MsgAnswer::No},
        {false, false, MsgAnswer::Yes},
    };
    // Each case gets its own outside and dest folders, so one case's results cannot mask
    // another's.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extractAll ? "Extract All" : "Extract") +
                     (c.overwriteWithoutPrompting ? ", no questions" : c.answer == MsgAnswer::Yes ? ", Yes" : ", No"));
        const std::string outside = scratch / ("outside" + std::to_string(n) + "/");
        const std::string dest = scratch / ("dest" + std::to_string(n++) + "/");
        Plant(outside, dest);
        const auto outsideBefore = SnapshotTree(outside);
        ui.Clear();
        // Only plain.txt and packed.txt ask the overwrite question. Two answers are queued, and
        // PendingAnswers() checks that both were taken.
        if (!c.overwriteWithoutPrompting) {
            ui.QueueAnswer(c.answer);
            ui.QueueAnswer(c.answer);
        }
        Window().overwriteWithoutPrompting = c.overwriteWithoutPrompting;
        Window().destinationFolder = dest;
        // Extract with rows 0 to 5 selects all six entries.
        if (c.extractAll) Window().ExtractAll();
        else Window().Extract({0, 1, 2, 3, 4, 5});

        // Replacing a link must remove the link, not write into its target, so the outside tree
        // stays identical in every case.
        EXPECT_EQ(SnapshotTree(outside), outsideBefore);
        EXPECT_TRUE(IsLink(dest + "docs"));
        EXPECT_EQ(ReadFile(dest + "inway.txt/kept"), "kept");
        EXPECT_EQ(ReadFile(dest + "inway2.txt/kept"), "kept");
        // When the file is replaced, the link is gone and the new content is read; otherwise the
        // link stays and reads through to its outside target.
        const bool replaced = c.overwriteWithoutPrompting || c.answer == MsgAnswer::Yes;
        for (const int i : {0, 1}) {  // plain.txt, packed.txt
            const UserFile& file = PlantedFiles()[i];
            EXPECT_EQ(IsLink(dest + file.fileName), !replaced) << file.fileName;
            // Gives the bytes Plant wrote: plain.txt yields "outside plain", packed.txt yields
            // "outside packed".
            const std::string outsideBytes = "outside " + file.fileName.substr(0, file.fileName.find('.'));
            EXPECT_EQ(ReadFile(dest + file.fileName), replaced ? file.content : outsideBytes);
        }

        std::vector<std::string> expected = {
            "Couldn't extract inner.txt:\n" + dest + "docs is a symbolic link; nothing is written through it.",
            "Couldn't extract secret.txt:\n" + dest + "docs is a symbolic link; nothing is written through it.",
            "A folder is in the way; the file was not extracted:\n" + dest + "inway.txt",
            "A folder is in the way; the file was not extracted:\n" + dest + "inway2.txt",
        };
        // The two questions join the four reports; the order is not checked.
        if (!c.overwriteWithoutPrompting) expected.insert(expected.end(), 2, "Overwrite existing file?");
        EXPECT_THAT(ui.MessageTexts(), UnorderedElementsAreArray(expected));
        EXPECT_EQ(ui.PendingAnswers(), 0u);
        // The work folder is gone after each command, whatever was refused.
        EXPECT_FALSE(plat::FolderExists(Window().WorkFolder()));
    }
}

}  // namespace
}  // namespace stub_test
