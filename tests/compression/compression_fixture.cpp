/*
 * Loads the library once per suite and gives each test fresh source and destination folders.
 * SetUpTestSuite opens the library and looks up both exports, and SetUp checks that this worked
 * before making src/ and dst/. TearDown then checks that neither folder holds a "vas" staging
 * file. MixedContent and NamesIn are helpers for content and listings.
 */
#include "compression_fixture.h"

#include <dirent.h>

#include <random>

#include "platform/files.h"

namespace compression_test {

plat::ScopedLibrary* CompressionTest::library_ = nullptr;
CompressionCall CompressionTest::compress_ = nullptr;
CompressionCall CompressionTest::uncompress_ = nullptr;

// The same seed always gives the same bytes. Each round a coin flip adds either 1 to 20000 random
// bytes or 1 to 400 text lines. line keeps counting across rounds so no two lines repeat, and the
// resize trims the last round's overshoot.
std::string MixedContent(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes;
    bytes.reserve(size);
    int line = 0;
    while (bytes.size() < size) {
        if (random() % 2 == 0) {
            const size_t run = 1 + random() % 20000;
            for (size_t i = 0; i < run; ++i) bytes.push_back(static_cast<char>(random() & 0xFF));
        } else {
            const size_t lines = 1 + random() % 400;
            for (size_t i = 0; i < lines; ++i)
                bytes += "line " + std::to_string(line++) + ": the quick brown fox jumps over the lazy dog\n";
        }
    }
    bytes.resize(size);
    return bytes;
}

// A missing folder gives an empty list. Names come in readdir order, unsorted. rfind(prefix, 0) ==
// 0 is a starts-with test, so an empty prefix matches every name.
std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    closedir(dir);
    return names;
}

void CompressionTest::SetUpTestSuite() {
    library_ = new plat::ScopedLibrary(SEALVANE_BIN_DIR "/Compression.dll");
    // Export may return null; SetUp turns that into a test failure instead of a later call through
    // null.
    compress_ = library_->Export<CompressionCall>("DllCallCompress");
    uncompress_ = library_->Export<CompressionCall>("DllCallUnCompress");
}

void CompressionTest::TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
    compress_ = uncompress_ = nullptr;
}

void CompressionTest::SetUp() {
    ASSERT_TRUE(library_->Loaded()) << SEALVANE_BIN_DIR "/Compression.dll";
    ASSERT_NE(compress_, nullptr);
    ASSERT_NE(uncompress_, nullptr);
    ASSERT_FALSE(root_.empty());
    source_ = root_ + "src/";
    dest_ = root_ + "dst/";
    ASSERT_TRUE(plat::CreateFolderTree(source_));
    ASSERT_TRUE(plat::CreateFolderTree(dest_));
}

void CompressionTest::TearDown() {
    // An empty root_ means no folders were set up, so there is nothing to check.
    if (root_.empty()) return;
    EXPECT_EQ(StagingFilesIn(dest_), std::vector<std::string>{}) << "left in " << dest_;
    EXPECT_EQ(StagingFilesIn(source_), std::vector<std::string>{}) << "left in " << source_;
}

int CompressionTest::Compress(const std::string& path, const std::string& destFolder) const {
    // The third argument is always passed as 0.
    return compress_(path.c_str(), destFolder.c_str(), 0);
}

int CompressionTest::Uncompress(const std::string& path, const std::string& destFolder) const {
    return uncompress_(path.c_str(), destFolder.c_str(), 0);
}

std::string CompressionTest::MakeSource(const std::string& name, const std::string& bytes) const {
    const std::string path = source_ + name;
    WriteFile(path, bytes);
    return path;
}

}  // namespace compression_test
