/*
 * Helpers for the archive tests: a sorted snapshot of a folder tree, compared before and after a
 * run, and a scoped cap on the size of the files this process writes.
 */
#include "archive_bytes.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

std::vector<std::string> TreeWithContents(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> snapshot;
    std::error_code ec;
    // With an error code the iteration stops quietly, so a missing root or an unreadable entry
    // ends the list early instead of throwing.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string relative = fs::relative(it->path(), root).string();
        if (it->is_directory()) {
            snapshot.push_back(relative + "/");
        } else {
            snapshot.push_back(relative + " " + ReadFile(it->path().string()));
        }
    }
    std::sort(snapshot.begin(), snapshot.end());
    return snapshot;
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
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
