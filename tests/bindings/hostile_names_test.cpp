// Hostile entry names through both extraction steps: refused, and nothing is written or
// created anywhere; good names land below the destination.
#include <algorithm>
#include <filesystem>
#include <string>

#include "bindings_fixture.h"
#include "archive/entryname.h"
#include "hostile_names.h"
#include "platform/files.h"
#include "archive/sefileinfo.h"

namespace bindings_test {
namespace {

// Every file and folder below folder, folders with a trailing '/', sorted.
std::vector<std::string> EverythingBelow(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::string relative = std::filesystem::relative(it->path(), folder).string();
        if (it->is_directory()) relative += '/';
        paths.push_back(relative);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The ways a name reaches the two operations: as an encrypted entry (decrypted into the
// destination, or into the work folder), as a compressed entry, as both. Each road strips
// its suffix, so the name less the suffix is the name of the file it would write.
struct Road {
    const char* what;
    std::string suffix;
    int (*run)(CEngineBindings&, const std::string& entryName);
};

const Road kRoads[] = {
    {"decrypt", ".~en", [](CEngineBindings& b, const std::string& n) { return b.DecryptEntryFile(n, 6, false, true); }},
    {"decrypt into work folder", ".~en",
     [](CEngineBindings& b, const std::string& n) { return b.DecryptEntryFile(n, 6, true, true); }},
    {"uncompress", ".gz",
     [](CEngineBindings& b, const std::string& n) { return b.UncompressEntryFile(n, FLAG_COMPRESSED, true); }},
    {"uncompress after decrypting", ".gz.~en",
     [](CEngineBindings& b, const std::string& n) {
         return b.UncompressEntryFile(n, FLAG_COMPRESSED | FLAG_3DES, true);
     }},
};

class HostileNames : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // The destination lies two levels down so that a climb of one or two levels would
        // still land inside root, where the listing sees it.
        destination = root + "jail/cell/destination/";
        ASSERT_TRUE(plat::CreateFolderTree(destination));
    }
    // A valid working file under the entry's file part, so that only the name can stop it.
    void PlaceWorkingFile(const std::string& entryName, const std::string& suffix) {
        const std::string filePart = SplitEntryName(entryName).fileName;
        const auto replace = std::filesystem::copy_options::overwrite_existing;
        if (suffix == ".gz" || suffix == ".gz.~en") {
            // The compressed working file, as it lies after any decryption.
            const std::string compressed = suffix == ".gz" ? filePart : filePart.substr(0, filePart.size() - 4);
            std::error_code ignored;
            std::filesystem::copy_file(gzipOfHello, work + compressed, replace, ignored);
        }
        if (suffix != ".gz") {
            std::error_code ignored;
            std::filesystem::copy_file(encryptedHello, work + filePart, replace, ignored);
        }
    }
    void MakeSamples() {
        WriteFile(root + "hello", "hello");
        MakeEncryptedEntry(root + "hello", FLAG_3DES, "hello.~en");
        std::filesystem::rename(work + "hello.~en", root + "hello.~en");
        encryptedHello = root + "hello.~en";
        CEngineBindings compressor = Bindings();
        compressor.SetWorkFolder(root);
        std::vector<std::string> paths = {root + "hello"};
        ASSERT_EQ(compressor.CompressEntryFile(paths[0], paths, 0), 0);
        gzipOfHello = paths[0];
    }
    std::string encryptedHello, gzipOfHello;
};

TEST_F(HostileNames, AreRefusedOnEveryRoadAndNothingIsWritten) {
    MakeSamples();
    for (const EntryNameCase& hostile : kHostileEntryNames) {
        for (const Road& road : kRoads) {
            for (const bool withSuffix : {true, false}) {
                const std::string name = std::string(hostile.name) + (withSuffix ? road.suffix : "");
                PlaceWorkingFile(name, road.suffix);
                const auto before = EverythingBelow(root);
                ui.Clear();
                ui.QueueAnswer(MsgAnswer::Yes);
                CEngineBindings bindings = Bindings();
                bindings.SetDestinationFolder(destination);
                EXPECT_EQ(road.run(bindings, name), -2) << hostile.why << " / " << road.what;
                EXPECT_EQ(EverythingBelow(root), before) << hostile.why << " / " << road.what;
                ASSERT_EQ(ui.MessageCount(), 1u) << hostile.why << " / " << road.what;
                EXPECT_EQ(ui.Messages()[0].text.rfind("Unsafe file name in the archive", 0), 0u)
                    << ui.Messages()[0].text;
            }
        }
    }
    for (const char* outside : {"/x", "/etc/x", "/x.txt", "/y"}) EXPECT_FALSE(plat::FileExists(outside)) << outside;
}

TEST_F(HostileNames, GoodNamesLandBelowTheDestination) {
    MakeSamples();
    for (const EntryNameCase& good : kGoodEntryNames) {
        for (const Road& road : kRoads) {
            const std::string name = std::string(good.name) + road.suffix;
            PlaceWorkingFile(name, road.suffix);
            ASSERT_TRUE(plat::RemoveFolderTree(destination) && plat::CreateFolderTree(destination));
            ui.Clear();
            CEngineBindings bindings = Bindings();
            bindings.SetDestinationFolder(destination);
            EXPECT_EQ(road.run(bindings, name), 0) << good.why << " / " << road.what;
            EXPECT_EQ(ui.MessageCount(), 0u) << good.why << " / " << road.what;
            if (std::string(road.what) == "decrypt into work folder") continue;
            const std::string target = destination + FolderPartToRelativePath(SplitEntryName(name).folderPart) +
                                       SplitEntryName(std::string(good.name)).fileName;
            EXPECT_EQ(ReadBytes(target), "hello") << good.why << " / " << road.what << " at " << target;
        }
    }
    for (const std::string& path : EverythingBelow(root))
        EXPECT_TRUE(path.rfind("jail/cell/destination", 0) == 0 || path.rfind("work", 0) == 0 ||
                    path.rfind("creation", 0) == 0 || path.rfind("hello", 0) == 0 || path == "jail/" ||
                    path == "jail/cell/" || path == "destination/")
            << path;
}

}  // namespace
}  // namespace bindings_test
