#include "bindings_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/paths.h"
#include "sefileinfo.h"

namespace bindings_test {

std::string ReadBytes(const std::string& path) {
    // A fault that grows a file must fail the test, not exhaust the machine.
    constexpr int64_t kLargest = 16 << 20;
    const int64_t size = plat::FileSize(path);
    if (size > kLargest) return "<" + std::to_string(size) + " bytes>";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file() || it->is_symlink())
            files.push_back(std::filesystem::relative(it->path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string CommandOutput(const std::string& commandLine) {
    std::string output;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::string Hex(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

void SetTestSessionKey(CEngineBindings& bindings) {
    for (int i = 0; i < 32; ++i) bindings.sessionKey[i] = static_cast<uint8_t>(0x11 + 7 * i);
}

void BindingsTest::SetUp() {
    root = plat::CreateUniqueTempFolder(plat::TempFolder(), "bnd");
    ASSERT_FALSE(root.empty());
    work = root + "work/";
    creationWork = root + "creation/";
    destination = root + "destination/";
    ASSERT_TRUE(plat::CreateFolderTree(work));
    ASSERT_TRUE(plat::CreateFolderTree(destination));
}

void BindingsTest::TearDown() {
    if (!root.empty()) plat::RemoveFolderTree(root);
}

CEngineBindings BindingsTest::Bindings(BindingFlavour flavour, const std::string& libraryFolder) {
    CEngineBindings bindings(ui, flavour, libraryFolder);
    bindings.workFolder = work;
    bindings.destinationFolder = destination;
    SetTestSessionKey(bindings);
    return bindings;
}

void BindingsTest::MakeEncryptedEntry(const std::string& source, uint32_t flags,
                                      const std::string& entryFileName) {
    CEngineBindings creator = Bindings();
    creator.workFolder = creationWork;
    std::vector<std::string> paths = {source};
    if (flags & FLAG_COMPRESSED) {
        ASSERT_EQ(creator.CompressEntryFile(paths[0], paths, 0), 0);
    }
    if (flags & FLAG_ALGORITHMS) {
        ASSERT_EQ(creator.EncryptEntryFile(paths[0], flags, paths, 0), 0);
    }
    WriteBytes(work + entryFileName, ReadBytes(paths[0]));
}

}  // namespace bindings_test
