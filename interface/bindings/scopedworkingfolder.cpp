#include "bindings/scopedworkingfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "archive/entryname.h"
#include "bindings/enginebindings.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {
// The innermost ScopedWorkingFolder of this thread.
thread_local const ScopedWorkingFolder* innermost = nullptr;

// Entry folders made in each work folder that no scope holds now, oldest let go first.
// An entry's files stay in its folder after its scope until the caller has placed them;
// a folder found empty has been placed from and is handed out again, since removing a
// folder costs far more than looking into it.
std::mutex poolLock;
std::map<std::string, std::deque<std::string>>& FreeFolders() {
    static std::map<std::string, std::deque<std::string>> pools;
    return pools;
}
constexpr int kFoldersLookedInto = 4;

// True when path is a folder (not a link) holding nothing.
bool IsEmptyFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(8) char buffer[2048];
    bool empty = true;
    for (;;) {
        const ssize_t got = getdents64(fd, buffer, sizeof buffer);
        if (got < 0) empty = false;
        if (got <= 0) break;
        for (ssize_t at = 0; at < got && empty;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            empty = std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0;
            at += entry->d_reclen;
        }
        if (!empty) break;
    }
    ::close(fd);
    return empty;
}

// An empty entry folder this process made in work before, taken out of the pool; "" if none.
std::string TakeEmptyFolder(const std::string& work) {
    const std::lock_guard<std::mutex> hold(poolLock);
    auto found = FreeFolders().find(work);
    if (found == FreeFolders().end()) return "";
    std::deque<std::string>& free = found->second;
    std::vector<std::string> busy;
    std::string taken;
    for (int looked = 0; looked < kFoldersLookedInto && !free.empty() && taken.empty(); ++looked) {
        std::string folder = std::move(free.front());
        free.pop_front();
        if (IsEmptyFolder(folder)) taken = std::move(folder);
        else if (plat::FolderExists(folder)) busy.push_back(std::move(folder));
    }
    free.insert(free.end(), busy.begin(), busy.end());
    return taken;
}

void LetGoOf(const std::string& work, const std::string& folder) {
    const std::lock_guard<std::mutex> hold(poolLock);
    FreeFolders()[work].push_back(folder);
}
}  // namespace

ScopedWorkingFolder::ScopedWorkingFolder(CEngineBindings& engine, char tag, int index)
    : engine_(engine), saved_(engine.workFolder) {
    if (tag == ROW_WORKING_TAG) {
        path_ = plat::WithTrailingSeparator(saved_);
        prefix_ = tag + std::to_string(index) + '~';
        ready_ = !saved_.empty();
    } else if (!saved_.empty() && !(path_ = TakeEmptyFolder(plat::WithTrailingSeparator(saved_))).empty()) {
        ready_ = pooled_ = true;
    } else {
        path_ = plat::WithTrailingSeparator(saved_) + tag + std::to_string(index);
        // A folder that cannot be made makes the bindings' calls in it fail on their own.
        pooled_ = ready_ = mkdir(path_.c_str(), S_IRWXU) == 0;
        path_ += plat::kFolderSeparator;
    }
    engine_.workFolder = path_;
    outer_ = innermost;
    innermost = this;
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    innermost = outer_;
    engine_.workFolder = saved_;
    if (pooled_) LetGoOf(plat::WithTrailingSeparator(saved_), path_);
}

void ForgetEntryFolders(const std::string& workFolder) {
    const std::string base = plat::WithTrailingSeparator(workFolder);
    const std::lock_guard<std::mutex> hold(poolLock);
    auto& pools = FreeFolders();
    for (auto it = pools.begin(); it != pools.end();)
        it = it->first.compare(0, base.size(), base) == 0 ? pools.erase(it) : std::next(it);
}

bool IsFolderMadeByScope(const std::string& folder) {
    return innermost && innermost->ready_ && innermost->path_ == plat::WithTrailingSeparator(folder);
}

std::string WorkingNamePrefix(const CEngineBindings& engine) {
    return innermost && &innermost->engine_ == &engine ? innermost->prefix_ : std::string();
}

std::string RowWorkingName(const std::string& prefix, const std::string& fileName) {
    if (prefix.size() + fileName.size() <= MAX_FILE_NAME_BYTES) return prefix + fileName;
    // The last bytes keep whatever suffixes the name ends in (".gz.~en" at most).
    constexpr size_t kKeptEnd = 7;
    return prefix + "~long" + std::to_string(fileName.size()) + fileName.substr(fileName.size() - kKeptEnd);
}

std::string EnclosingWorkFolder(const std::string& folder) {
    std::string path = plat::WithTrailingSeparator(folder);
    const size_t end = path.size() - 1;
    const size_t start = path.find_last_of(plat::kFolderSeparator, end - 1);
    if (end == 0 || start == std::string::npos) return path;
    // A working folder is named by one letter and the row or entry number.
    const std::string last = path.substr(start + 1, end - start - 1);
    bool working = last.size() >= 2 && std::islower(static_cast<unsigned char>(last[0]));
    for (size_t i = 1; working && i < last.size(); ++i) working = std::isdigit(static_cast<unsigned char>(last[i])) != 0;
    return working ? path.substr(0, start + 1) : path;
}
