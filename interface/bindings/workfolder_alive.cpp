// A work folder's marker, locked by its living process, and the sweep of the folders whose
// process died.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "bindings/workfolder.h"
#include "bindings/workfolder_marks.h"
#include "platform/paths.h"

namespace {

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

bool HoldsMarkerOf(int held, const std::string& folder) {
    struct stat opened, named;
    return fstat(held, &opened) == 0 && lstat((folder + WORK_FOLDER_MARKER).c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

namespace {

// Made, locked and then named in one step: a run killed at any moment leaves either no
// marker or a locked one, never a file that a sweep cannot tell from a living one's.
int HoldUnnamedMarker(const std::string& folder) {
#ifdef O_TMPFILE
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return -1;
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, (folder + WORK_FOLDER_MARKER).c_str(), AT_SYMLINK_FOLLOW) != 0) {
        close(fd);
        return -1;
    }
    return fd;
#else
    (void)folder;
    return -1;
#endif
}

// Made and locked under a private name first, then renamed over the marker: a sweep never
// meets a marker that is not yet locked. A kill between the two steps leaves the private
// file, so this serves only where the one-step way cannot (a marker already there, no
// unnamed files on the file system).
int HoldRenamedMarker(const std::string& folder) {
    std::string pending = folder + ".sealvane-markXXXXXX";
    const int fd = mkostemp(pending.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(pending.c_str(), (folder + WORK_FOLDER_MARKER).c_str()) != 0) {
        unlink(pending.c_str());
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int HoldNewMarker(const std::string& folder) {
    const int fd = HoldUnnamedMarker(folder);
    return fd >= 0 ? fd : HoldRenamedMarker(folder);
}

}  // namespace workfolder_marks

int SweepDeadWorkFolders(const std::string& tempFolder) {
    const int tempFd = open(workfolder_marks::Normalised(tempFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        if (!workfolder_marks::LooksLikeWorkFolderName(name)) continue;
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
