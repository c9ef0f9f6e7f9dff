// Work folders that say they are alive, and the sweep of the ones whose process died.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

#include "bindings/workfolder.h"
#include "bindings/workfolder_marks.h"
#include "bindings/privatefiles.h"
#include "platform/paths.h"

namespace {

constexpr char WORK_FOLDER_PREFIX[] = "vas";
constexpr size_t UNIQUE_PART = 6;  // mkdtemp's XXXXXX

std::mutex marksMutex;
std::map<std::string, int>& Marks() {  // folder (ending in '/') -> locked marker descriptor
    static std::map<std::string, int> marks;
    return marks;
}

std::string Normalised(const std::string& folder) { return plat::WithTrailingSeparator(folder); }

bool LooksLikeWorkFolderName(const std::string& name) {
    const size_t prefix = sizeof WORK_FOLDER_PREFIX - 1;
    return name.size() == prefix + UNIQUE_PART && name.compare(0, prefix, WORK_FOLDER_PREFIX) == 0;
}

// Removes everything below an open folder, never following a link. True when emptied.
bool EmptyFolderAt(int folderFd) {
    const int listFd = dup(folderFd);
    if (listFd < 0) return false;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return false;
    }
    bool emptied = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const bool subEmptied = sub >= 0 && EmptyFolderAt(sub);
            if (sub >= 0) close(sub);
            if (!subEmptied || unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) emptied = false;
        } else if (unlinkat(folderFd, name.c_str(), 0) != 0) {
            emptied = false;
        }
    }
    closedir(dir);
    return emptied;
}

}  // namespace

namespace workfolder_marks {

void Forget(const std::string& folder) {
    std::lock_guard<std::mutex> guard(marksMutex);
    auto found = Marks().find(Normalised(folder));
    if (found == Marks().end()) return;
    close(found->second);
    Marks().erase(found);
}

}  // namespace workfolder_marks

bool MarkWorkFolderAlive(const std::string& folder) {
    if (folder.empty()) return false;
    const std::string path = Normalised(folder);
    std::lock_guard<std::mutex> guard(marksMutex);
    auto found = Marks().find(path);
    if (found != Marks().end()) {
        // Still ours only if the marker we hold is the one in the folder now.
        struct stat held, named;
        if (fstat(found->second, &held) == 0 && lstat((path + WORK_FOLDER_MARKER).c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return true;
        close(found->second);
        Marks().erase(found);
    }
    // Whatever is made in it from now on is owner-only, whatever the umask (where the file
    // system keeps access lists; elsewhere the bindings make their files so one by one).
    KeepNewFilesPrivate(path);
    // Made and locked under a private name first, then renamed: a sweep never meets a
    // marker that is not yet locked.
    std::string pending = path + ".sealvane-markXXXXXX";
    const int fd = mkostemp(pending.data(), O_CLOEXEC);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(pending.c_str(), (path + WORK_FOLDER_MARKER).c_str()) != 0) {
        unlink(pending.c_str());
        close(fd);
        return false;
    }
    Marks()[path] = fd;
    return true;
}

int SweepDeadWorkFolders(const std::string& tempFolder) {
    const int tempFd = open(Normalised(tempFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tempFd < 0) return 0;
    const int listFd = dup(tempFd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) close(listFd);
        close(tempFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!LooksLikeWorkFolderName(name)) continue;
        const int folderFd = openat(tempFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folderFd < 0) continue;  // not a folder, or a link
        struct stat st;
        const bool ours = fstat(folderFd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
        const int markerFd =
            ours ? openat(folderFd, WORK_FOLDER_MARKER, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
        struct stat marker;
        // The marker's lock is held by its living process; taking it proves the process is gone.
        if (markerFd >= 0 && fstat(markerFd, &marker) == 0 && S_ISREG(marker.st_mode) &&
            flock(markerFd, LOCK_EX | LOCK_NB) == 0) {
            if (EmptyFolderAt(folderFd) && unlinkat(tempFd, name.c_str(), AT_REMOVEDIR) == 0) ++removed;
        }
        if (markerFd >= 0) close(markerFd);
        close(folderFd);
    }
    closedir(dir);
    close(tempFd);
    return removed;
}

int SweepDeadWorkFolders() { return SweepDeadWorkFolders(plat::TempFolder()); }
