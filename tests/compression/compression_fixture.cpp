#include "compression_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/files.h"
#include "platform/paths.h"

extern char** environ;

namespace compression_test {

plat::ScopedLibrary* CompressionTest::library_ = nullptr;
CompressionCall CompressionTest::compress_ = nullptr;
CompressionCall CompressionTest::uncompress_ = nullptr;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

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

int RunTool(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CompressionTest::SetUpTestSuite() {
    library_ = new plat::ScopedLibrary(SEALVANE_BIN_DIR "/Compression.dll");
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
    root_ = plat::CreateUniqueTempFolder(plat::TempFolder(), "cmptest");
    ASSERT_FALSE(root_.empty());
    source_ = root_ + "src/";
    dest_ = root_ + "dst/";
    ASSERT_TRUE(plat::CreateFolderTree(source_));
    ASSERT_TRUE(plat::CreateFolderTree(dest_));
}

void CompressionTest::TearDown() {
    if (root_.empty()) return;
    EXPECT_EQ(StagingFilesIn(dest_), std::vector<std::string>{}) << "left in " << dest_;
    EXPECT_EQ(StagingFilesIn(source_), std::vector<std::string>{}) << "left in " << source_;
    plat::RemoveFolderTree(root_);
}

int CompressionTest::Compress(const std::string& path, const std::string& destFolder) const {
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
