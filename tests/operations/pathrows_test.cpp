// Gathering rows from paths: what is taken, refused and skipped, on a recording callback
// over real files, folders, links, pipes and sockets.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "operations/pathrows.h"
#include "operations/pathrowsreport.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"

namespace {

// Stands in for the list a collector fills. NameTaken looks at both the preset names and the files
// accepted so far, so a second file of the same name in one walk is refused.
class RecordingRows : public PathRowsCallback {
public:
    bool NameTaken(const std::string& name) const override {
        if (taken.count(name)) return true;
        for (const auto& file : accepted)
            if (file.name == name) return true;
        return false;
    }
    // The count grows with each accepted file, which is how a limit of 1 leaves no room for a
    // second file.
    int CountedRows() const override { return counted + static_cast<int>(accepted.size()); }
    bool Listing() const override { return listing; }
    // The tests check only the kind and the path of a refusal, so the error number is dropped.
    void Refused(PathRefusal why, const std::string& path, int systemError) override {
        refused.emplace_back(why, path);
        (void)systemError;
    }
    void Skipped(SkippedKind kind) override { skipped.Count(kind); }
    void Accepted(const CollectedFile& file) override { accepted.push_back(file); }

    std::set<std::string> taken;
    int counted = 0;
    bool listing = true;
    std::vector<std::pair<PathRefusal, std::string>> refused;
    std::vector<CollectedFile> accepted;
    SkippedItems skipped;
};

class PathRowsTest : public ::testing::Test {
protected:
    // Writes the content in binary mode ("x" by default) and returns the full path.
    std::string File(const std::string& relative, const std::string& content = "x") {
        const std::string path = scratch_ / relative;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Folders are made with mode 0700. A failed mkdir is reported but does not stop the test.
    std::string Folder(const std::string& relative) {
        const std::string path = scratch_ / relative;
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        return path;
    }
    ScratchFolder scratch_{"pathrows"};
};

TEST_F(PathRowsTest, EachRefusalOfAFileIsToldWithItsKind) {
    const std::string archive = File("box.enc", "archive");
    const std::string otherName = scratch_ / "other.bin";
    // A hard link: the same file under another name must still be refused as the archive itself,
    // so the check goes by the file, not the name.
    ASSERT_EQ(link(archive.c_str(), otherName.c_str()), 0);
    struct Case {
        const char* what;
        std::string path;
        int mostRows;
        std::set<std::string> taken;
        PathRefusal expected;
    };
    // A mostRows of 0 gives NoRoom at once. A name starting with a dot and ending in ".part",
    // built from the archive's name, counts as the archive itself.
    const Case cases[] = {
        {"missing file", scratch_ / "missing.txt", 10, {}, PathRefusal::Unreadable},
        {"a folder given as a file", Folder("sub"), 10, {}, PathRefusal::Unreadable},
        {"the archive itself", archive, 10, {}, PathRefusal::ArchiveItself},
        {"the archive under another name", otherName, 10, {}, PathRefusal::ArchiveItself},
        {"a file written beside the archive", File(".box.enc.part"), 10, {}, PathRefusal::ArchiveItself},
        {"a backslash in the name", File("a\\b.txt"), 10, {}, PathRefusal::UnstorableName},
        {"a name of dots only", File("..."), 10, {}, PathRefusal::UnstorableName},
        {"a name another row has", File("same.txt"), 10, {"same.txt"}, PathRefusal::DuplicateName},
        {"no room left", File("late.txt"), 0, {}, PathRefusal::NoRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingRows rows;
        rows.taken = c.taken;
        PathRowCollector collector(archive, c.mostRows, rows);
        // AddFile returns false on any refusal, and each refusal is reported exactly once with the
        // path as given.
        EXPECT_FALSE(collector.AddFile(c.path, ""));
        EXPECT_TRUE(rows.accepted.empty());
        ASSERT_EQ(rows.refused.size(), 1u);
        EXPECT_EQ(rows.refused[0].first, c.expected);
        EXPECT_EQ(rows.refused[0].second, c.path);
    }
}

TEST_F(PathRowsTest, AFileTakenCarriesItsNameSizeAndPathColumn) {
    const std::string path = File("report.txt", "twelve bytes");
    RecordingRows rows;
    PathRowCollector collector(scratch_ / "box.enc", 1, rows);
    // The relative path column is stored as given. The size 12 is the length of "twelve bytes".
    ASSERT_TRUE(collector.AddFile(path, "\\docs"));
    ASSERT_EQ(rows.accepted.size(), 1u);
    EXPECT_EQ(rows.accepted[0].name, "report.txt");
    EXPECT_EQ(rows.accepted[0].size, 12);
    EXPECT_EQ(rows.accepted[0].fullPath, path);
    EXPECT_EQ(rows.accepted[0].relativePath, "\\docs");
    // The second file finds the archive full.
    EXPECT_FALSE(collector.AddFile(File("more.txt"), ""));
    ASSERT_EQ(rows.refused.size(), 1u);
    EXPECT_EQ(rows.refused[0].first, PathRefusal::NoRoom);
}

// When the callback is not listing, AddFile takes nothing and reports nothing, not even a lack of
// room.
TEST_F(PathRowsTest, WithoutAListNothingIsTakenNorRefusedForRoom) {
    RecordingRows rows;
    rows.listing = false;
    PathRowCollector collector("", 10, rows);
    EXPECT_FALSE(collector.AddFile(File("a.txt"), ""));
    EXPECT_TRUE(rows.accepted.empty());
    EXPECT_TRUE(rows.refused.empty());
}

TEST_F(PathRowsTest, AFolderWalkTakesFilesInOrderAndSkipsWhatAnArchiveCannotKeep) {
    Folder("tree");
    Folder("tree/sub");
    Folder("tree/sub/empty");
    File("tree/b.txt");
    File("tree/a.txt");
    File("tree/sub/c.txt");
    File("tree/sub/a.txt");  // same name as tree/a.txt: refused as a duplicate
    const std::string archive = File("tree/box.enc");  // the archive itself is left out without a word
    // A temporary file named after the archive is also left out, without being refused.
    File("tree/.box.enc.tmp");
    // Links to folders are counted as skipped and not followed. A broken link is skipped too. A
    // link to a file is taken under the link's own name.
    ASSERT_EQ(symlink((scratch_ / "tree/sub").c_str(), (scratch_ / "tree/folderlink").c_str()), 0);
    ASSERT_EQ(symlink((scratch_ / "nowhere").c_str(), (scratch_ / "tree/broken").c_str()), 0);
    ASSERT_EQ(symlink((scratch_ / "tree/b.txt").c_str(), (scratch_ / "tree/sub/filelink").c_str()), 0);
    ASSERT_EQ(mkfifo((scratch_ / "tree/pipe").c_str(), 0600), 0);
    // Binding a Unix socket leaves a socket file in the tree, which stays after close.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = scratch_ / "tree/sock";
    // The path must be strictly shorter than sun_path, so the zeroed address keeps a terminating
    // zero.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(sock);
    // A folder whose name holds a backslash is refused as a whole, so x.txt inside it is never
    // taken.
    Folder("tree/bad\\name");
    File("tree/bad\\name/x.txt");

    RecordingRows rows;
    PathRowCollector collector(archive, 100, rows);
    // The folder's own name becomes the first part of every relative path, as in "\tree".
    collector.AddFolder(scratch_ / "tree/", "");

    std::vector<std::pair<std::string, std::string>> taken;
    for (const auto& file : rows.accepted) taken.emplace_back(file.relativePath, file.name);
    // Files come in name order: a.txt before b.txt although b.txt was written first.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"\\tree", "a.txt"}, {"\\tree", "b.txt"}, {"\\tree\\sub", "c.txt"}, {"\\tree\\sub", "filelink"}};
    EXPECT_EQ(taken, expected);
    const std::vector<std::pair<PathRefusal, std::string>> refused = {
        {PathRefusal::UnstorableName, scratch_ / "tree/bad\\name/"},
        {PathRefusal::DuplicateName, scratch_ / "tree/sub/a.txt"}};
    EXPECT_EQ(rows.refused, refused);
    EXPECT_EQ(rows.skipped.folderLinks, 1);
    EXPECT_EQ(rows.skipped.brokenLinks, 1);
    // The only empty folder is tree/sub/empty.
    EXPECT_EQ(rows.skipped.emptyFolders, 1);
    EXPECT_EQ(rows.skipped.pipes, 1);
    EXPECT_EQ(rows.skipped.sockets, 1);
    EXPECT_EQ(rows.skipped.devices, 0);
}

// Goes through the program's own report and message host. A refusal becomes one message per kind,
// each with its path.
TEST_F(PathRowsTest, RefusalsAreSaidOncePerKindInTheMainProgramsWords) {
    ScriptedUiHost host;
    GatheredRows rows(host, 255);
    rows.takenNames = {"old.txt"};
    PathRowCollector collector(scratch_ / "box.enc", 256, rows);
    EXPECT_FALSE(collector.AddFile(scratch_ / "gone.txt", ""));
    EXPECT_FALSE(collector.AddFile(File("old.txt"), ""));
    EXPECT_TRUE(collector.AddFile(File("new.txt"), ""));
    EXPECT_FALSE(collector.AddFile(File("over.txt"), ""));
    // The limit and the counted rows are passed in so the full-archive message can state both
    // numbers.
    SayRefusedPaths(host, rows.refused, 256, rows.CountedRows());
    const std::vector<std::string> expected = {
        "Error occured while trying to access " + scratch_ / "gone.txt",
        scratch_ / "old.txt" + "\n\nThe file with the same name is already existing in the list",
        scratch_ / "over.txt" + "\n\nThe archive is full: it can hold at most 256 files; 257 were given.",
    };
    EXPECT_EQ(host.MessageTexts(), expected);
    // The missing file is also counted as unreadable on the gathered rows.
    EXPECT_EQ(rows.unreadable, 1);
}

}  // namespace
