/*
 * Queries and changes files and folders by POSIX path: existence and size by stat, recursive
 * creation and removal of folder trees, renaming, listing a folder, and default permission modes.
 * Default modes are 0666 or 0777 masked by the process umask, which comes from the value
 * RememberUmask stored or else from /proc/self/status. Tree removal walks by descriptor with
 * openat and unlinkat and opens sub-folders with O_NOFOLLOW, so a link inside the tree is itself
 * removed and not followed.
 */
#include "platform/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/paths.h"
#include "umask_capture.h"

namespace plat {

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool CreateFolderTree(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == kFolderSeparator) folder.pop_back();
    if (folder.empty()) return false;
    // 0777 is masked by the umask, so umask 022 yields 0755.
    if (mkdir(folder.c_str(), 0777) == 0) return true;
    // EEXIST counts as success only when the existing entry is a folder, and stat follows a link
    // to one.
    if (errno == EEXIST) return FolderExists(folder);
    if (errno != ENOENT) return false;
    const auto slash = folder.rfind(kFolderSeparator);
    // ENOENT means a parent is missing; a bare name or a child of the root has no parent to make,
    // otherwise the parent is created first, recursing up to the first existing folder.
    if (slash == std::string::npos || slash == 0) return false;
    if (!CreateFolderTree(folder.substr(0, slash))) return false;
    // EEXIST here covers another process creating the same folder in between.
    return mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && FolderExists(folder));
}

namespace {

// Removes everything in the open folder (the descriptor is closed here), never following
// a link: one pass over the folder, an unlink per file, a descent per sub-folder.
bool EmptyFolder(int folder) {
    // fdopendir takes over the descriptor so closedir closes it; when it fails the descriptor is
    // closed by hand.
    DIR* dir = fdopendir(folder);
    if (!dir) {
        close(folder);
        return false;
    }
    bool emptied = true;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        // Each entry is first removed as a file, which is one call for the common case; on Linux a
        // folder answers EISDIR and is then descended into.
        if (unlinkat(dirfd(dir), name, 0) == 0) continue;
        const int sub = errno == EISDIR ? openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
        // A failure is recorded but the pass goes on, so as much as possible is removed.
        if (sub < 0 || !EmptyFolder(sub) || unlinkat(dirfd(dir), name, AT_REMOVEDIR) != 0) emptied = false;
    }
    closedir(dir);
    return emptied;
}

}  // namespace

bool RemoveFolderTree(const std::string& path) {
    std::string target = path;
    while (target.size() > 1 && target.back() == kFolderSeparator) target.pop_back();
    if (target.empty()) return false;
    // A file or a link goes by itself; a missing path is already gone.
    if (unlink(target.c_str()) == 0 || errno == ENOENT) return true;
    if (errno != EISDIR) return false;
    // The unlink above already removed a link, and O_NOFOLLOW keeps this open to a real folder.
    const int folder = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    const bool emptied = EmptyFolder(folder);
    // rmdir is tried even when emptying failed; it then fails on the leftovers, and the result is
    // false either way.
    return rmdir(target.c_str()) == 0 && emptied;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool ReplaceFile(const std::string& from, const std::string& to) {
    // rename replaces an existing target in one step, and fails with EXDEV when the two paths lie
    // on different file systems.
    return rename(from.c_str(), to.c_str()) == 0;
}

namespace internal {

namespace {
// -1 means no mask has been remembered yet; a stored mask keeps only its permission bits.
std::atomic<int> rememberedUmask{-1};
}  // namespace

void RememberUmask(unsigned mask) { rememberedUmask.store(static_cast<int>(mask & 0777)); }

bool RememberedUmask(unsigned* mask) {
    const int value = rememberedUmask.load();
    if (value < 0) return false;
    *mask = static_cast<unsigned>(value);
    return true;
}

}  // namespace internal

namespace {

// The mask read at start (HardenProcess), else from /proc: umask() can only be read by
// changing it, which would race with files other threads create at the same moment.
// Without either, owner-only: a file is never made more open than the person wants.
mode_t CurrentUmask() {
    unsigned captured = 0;
    if (internal::RememberedUmask(&captured)) return static_cast<mode_t>(captured);
    // Owner-only fallback when /proc cannot be read or has no Umask line.
    mode_t mask = 077;
    FILE* status = fopen("/proc/self/status", "re");
    if (!status) return mask;
    char line[256];
    while (fgets(line, sizeof line, status)) {
        if (strncmp(line, "Umask:", 6) != 0) continue;
        char* end = nullptr;
        // The Umask field is octal, e.g. "0022", so it is parsed in base 8; no digits, or a value
        // above 0777, keeps the fallback.
        const unsigned long value = strtoul(line + 6, &end, 8);
        if (end != line + 6 && value <= 0777) mask = static_cast<mode_t>(value);
        break;
    }
    fclose(status);
    return mask;
}

}  // namespace

// With umask 022: 0666 & ~022 = 0644.
unsigned DefaultFileMode() { return 0666 & ~CurrentUmask(); }

unsigned DefaultExecutableMode() { return 0777 & ~CurrentUmask(); }

bool GiveDefaultFileMode(const std::string& path) {
    return chmod(path.c_str(), DefaultFileMode()) == 0;
}

std::vector<FolderEntry> FolderEntries(const std::string& folder, int* error) {
    std::vector<FolderEntry> entries;
    const std::string base = WithTrailingSeparator(folder);
    DIR* dir = opendir(base.c_str());
    // error, when given, gets 0 on success or the opendir errno, since an unreadable folder and an
    // empty one both give an empty list.
    if (error) *error = dir ? 0 : errno;
    if (!dir) return entries;
    while (const dirent* entry = readdir(dir)) {
        FolderEntry found;
        found.name = entry->d_name;
        if (found.name == "." || found.name == "..") continue;
        struct stat status;
        // d_type saves a stat per entry; where it reads DT_UNKNOWN, lstat decides, which does not
        // follow links, so a link to a folder is not marked as a folder.
        if (entry->d_type != DT_UNKNOWN) found.isFolder = entry->d_type == DT_DIR;
        else found.isFolder = lstat((base + found.name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        entries.push_back(found);
    }
    closedir(dir);
    return entries;
}

EntryKind KindOf(const std::string& path, bool followLink) {
    struct stat status;
    if ((followLink ? stat(path.c_str(), &status) : lstat(path.c_str(), &status)) != 0) return EntryKind::Missing;
    if (S_ISREG(status.st_mode)) return EntryKind::File;
    if (S_ISDIR(status.st_mode)) return EntryKind::Folder;
    if (S_ISLNK(status.st_mode)) return EntryKind::Link;
    if (S_ISFIFO(status.st_mode)) return EntryKind::Pipe;
    if (S_ISSOCK(status.st_mode)) return EntryKind::Socket;
    // Whatever is left, a character or block device, counts as Device.
    return EntryKind::Device;
}

}  // namespace plat
