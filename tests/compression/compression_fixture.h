#pragma once
// Loads the built Compression.dll by full path and gives each test a private folder with
// separate source and destination folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/library.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace compression_test {

using CompressionCall = int (*)(const char* path, const char* destFolder, int reserved);
using SetCancelFlagCall = int (*)(const int* flag);

// Deterministic bytes: random runs mixed with lines of text, so both deflate paths are used.
std::string MixedContent(size_t size, unsigned seed);
// Names in folder (without "." and "..") that begin with prefix.
std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix = "");
// Names that the component's temporary files have.
inline std::vector<std::string> StagingFilesIn(const std::string& folder) { return NamesIn(folder, "vas"); }

class CompressionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    // Every test, passed or failed, must leave no temporary file in the destination.
    void TearDown() override;

    int Compress(const std::string& path, const std::string& destFolder) const;
    int Uncompress(const std::string& path, const std::string& destFolder) const;

    // Writes bytes to the source folder under name and returns the path.
    std::string MakeSource(const std::string& name, const std::string& bytes) const;

    ScratchFolder scratch_{"cmptest"};
    const std::string root_ = scratch_.Path();  // private folder of the test, ends in '/'
    std::string source_;   // root_ + "src/"
    std::string dest_;     // root_ + "dst/"

    static plat::ScopedLibrary* library_;
    static CompressionCall compress_;
    static CompressionCall uncompress_;
};

}  // namespace compression_test
