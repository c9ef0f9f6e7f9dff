#include "staged_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

#include "file_io.h"
#include "platform/files.h"

namespace compression {
namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

mode_t DefaultFileMode() { return static_cast<mode_t>(plat::DefaultFileMode()); }

StagedOutput::StagedOutput(std::string finalPath) : finalPath_(std::move(finalPath)) {
    // mkstemp keeps the descriptor: the file is never reopened by name.
    std::string pattern = FolderOf(finalPath_) + "vasXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) tempPath_ = name.data();
}

StagedOutput::~StagedOutput() { Discard(); }

bool StagedOutput::Write(const unsigned char* data, size_t size) {
    return fd_ >= 0 && WriteAll(fd_, data, size);
}

bool StagedOutput::Commit(mode_t mode) {
    if (fd_ < 0) return false;
    if (fchmod(fd_, mode) != 0) return false;
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0) return false;
    if (rename(tempPath_.c_str(), finalPath_.c_str()) != 0) return false;
    tempPath_.clear();
    return true;
}

void StagedOutput::Discard() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

}  // namespace compression
