/*
 * Shared helpers and fixture steps for the engine-bindings tests. The fixture lays out work,
 * creation and destination folders under root and builds each CEngineBindings object pointed at
 * them with a fixed session key. MakeEncryptedEntry uses a bindings object aimed at the creation
 * folder to compress and encrypt a source file, then places the result in the work folder as an
 * entry file for the tests to read. The remaining helpers read file bytes and list the files below
 * a folder for comparison.
 */
#include "bindings_fixture.h"

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "archive/sefileinfo.h"

namespace bindings_test {

std::string ReadBytes(const std::string& path) {
    // 16 << 20 is 16 MiB. Any file larger than that comes back as a short "<size bytes>" text
    // instead of its contents.
    constexpr int64_t kLargest = 16 << 20;
    const int64_t size = plat::FileSize(path);
    if (size > kLargest) return "<" + std::to_string(size) + " bytes>";
    return ReadFile(path);
}

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // Iteration stops at the first error, so a folder that cannot be read gives whatever was
    // listed before it, or an empty list.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file() || it->is_symlink())
            files.push_back(std::filesystem::relative(it->path(), folder).string());
    }
    // The paths are relative to the folder and sorted, so results can be compared regardless of
    // directory order.
    std::sort(files.begin(), files.end());
    return files;
}

void SetTestSessionKey(CEngineBindings& bindings) {
    uint8_t key[32];
    // The key bytes are 0x11 + 7i truncated to a byte, so that every test uses the same key.
    for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(0x11 + 7 * i);
    bindings.SetSessionKey(key);
}

void BindingsTest::SetUp() {
    // Root must already be set. Work and destination are created here, while the creation folder
    // is left to the bindings that use it.
    ASSERT_FALSE(root.empty());
    work = root + "work/";
    creationWork = root + "creation/";
    destination = root + "destination/";
    ASSERT_TRUE(plat::CreateFolderTree(work));
    ASSERT_TRUE(plat::CreateFolderTree(destination));
}

CEngineBindings BindingsTest::Bindings(BindingFlavour flavour, const std::string& libraryFolder) {
    CEngineBindings bindings(ui, flavour, libraryFolder);
    bindings.SetWorkFolder(work);
    bindings.SetDestinationFolder(destination);
    SetTestSessionKey(bindings);
    return bindings;
}

void BindingsTest::MakeEncryptedEntry(const std::string& source, uint32_t flags,
                                      const std::string& entryFileName) {
    // The creator works in the creation folder, so intermediate files stay out of the work folder
    // the tests inspect.
    CEngineBindings creator = Bindings();
    creator.SetWorkFolder(creationWork);
    std::vector<std::string> paths = {source};
    // Compression runs before encryption. Each step starts from paths[0] and is handed paths to
    // fill, and whatever paths[0] names at the end is copied into the work folder under
    // entryFileName. With neither flag set, the source is copied as it is.
    if (flags & FLAG_COMPRESSED) {
        ASSERT_EQ(creator.CompressEntryFile(paths[0], paths, 0), 0);
    }
    if (flags & FLAG_ALGORITHMS) {
        ASSERT_EQ(creator.EncryptEntryFile(paths[0], flags, paths, 0), 0);
    }
    WriteFile(work + entryFileName, ReadBytes(paths[0]));
}

}  // namespace bindings_test
