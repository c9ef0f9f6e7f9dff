#include "archive_bytes.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/paths.h"

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

bool WriteFileText(const std::string& path, const std::string& text) {
    return WriteFileBytes(path, Bytes(text.begin(), text.end()));
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
    const Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> SnapshotTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> snapshot;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string relative = fs::relative(it->path(), root).string();
        if (it->is_directory()) {
            snapshot.push_back(relative + "/");
        } else {
            snapshot.push_back(relative + " " + ReadFileText(it->path().string()));
        }
    }
    std::sort(snapshot.begin(), snapshot.end());
    return snapshot;
}

TempFolder::TempFolder() : path_(plat::CreateUniqueTempFolder(plat::TempFolder(), "vasarchivetest")) {}

TempFolder::~TempFolder() {
    if (!path_.empty()) plat::RemoveFolderTree(path_);
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft_ = limit.rlim_cur;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previousSoft_;
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previousHandler_);
}
