/*
 * Implements the archive change lock of archivelock.h on POSIX, together with two folder calls of
 * archivefolder.h. Acquire resolves the archive path through its links and derives the lock path
 * beside the target. It then loops: open or create the lock file without following links or
 * blocking, check that it is a regular file, try a non-blocking flock, and confirm that the locked
 * file still has the name, sleeping 50 ms between busy attempts until the deadline. Release
 * unlinks the lock file before closing it. ArchiveIsStill works on the target path that Acquire
 * stored, and SweepTemporaryArchives does nothing unless the lock is held.
 */
#include "archive/archivelock.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "archive/archivefolder.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr int MOST_LINKS_FOLLOWED = 40;
constexpr int POLL_MILLISECONDS = 50;

}  // namespace

// Follows at most 40 links. Past that, or when readlink fails or fills the 4096-byte buffer, it
// returns the path reached so far. A relative target is appended to FolderOf of the link itself,
// not of the starting path.
std::string ResolveArchiveTarget(const std::string& archivePath) {
    std::string path = archivePath;
    for (int hop = 0; hop < MOST_LINKS_FOLLOWED; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(4096, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;
        target.resize(static_cast<size_t>(n));
        path = target[0] == '/' ? target : plat::FolderOf(path) + target;
    }
    return path;
}

int OpenFolderOf(const std::string& targetPath) {
    const std::string folder = plat::FolderOf(targetPath).empty() ? "." : plat::FolderOf(targetPath);
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int CreateOwnerOnlyFileIn(int folderFd, const std::string& name) {
    // With O_EXCL and O_NOFOLLOW, an existing file or link at the name makes the call fail; it is
    // neither reused nor followed.
    return ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

CArchiveChangeLock::~CArchiveChangeLock() { Release(); }

CArchiveChangeLock::Result CArchiveChangeLock::Acquire(const std::string& archivePath, int waitMilliseconds) {
    // Any lock held from an earlier call is released first, so one object holds at most one lock.
    Release();
    error_ = 0;
    target_ = ResolveArchiveTarget(archivePath);
    lockPath_ = ArchiveLockPath(target_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        // Readable by whoever may change the archive, so their programs can lock it too.
        // Never blocks on the open: a FIFO or device at the name is refused, not waited on.
        const int fd = ::open(lockPath_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                              static_cast<mode_t>(plat::DefaultFileMode()));
        if (fd < 0) {
            error_ = errno;
            // ELOOP comes from O_NOFOLLOW meeting a link, and EISDIR from a folder at the name;
            // either way the name is taken by something that is never locked.
            return error_ == ELOOP || error_ == EISDIR ? Result::Unusable : Result::Failed;
        }
        struct stat opened;
        if (fstat(fd, &opened) != 0) {
            error_ = errno;
            ::close(fd);
            return Result::Failed;
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            return Result::Unusable;
        }
        // LOCK_NB keeps the waiting under this loop's control. The descriptor is closed between
        // attempts, so each retry reopens whatever has the name by then.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us may have removed the file it locked: the lock counts only
            // on the file that still has the name.
            struct stat held, named;
            if (fstat(fd, &held) == 0 && lstat(lockPath_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                fd_ = fd;
                return Result::Locked;
            }
            ::close(fd);
            // The file was replaced after it was opened, so the loop tries again at once, without
            // sleeping or checking the deadline.
            continue;
        }
        const int error = errno;
        ::close(fd);
        // EINTR is treated like contention: the attempt is retried after the sleep.
        if (error != EWOULDBLOCK && error != EINTR) {
            error_ = error;
            return Result::Failed;
        }
        // A wait of zero or less still makes one attempt before returning Busy.
        if (std::chrono::steady_clock::now() >= deadline) return Result::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MILLISECONDS));
    }
}

void CArchiveChangeLock::Release() {
    if (fd_ < 0) return;
    // Removed while still held, so a waiter that opened it retries on a fresh file.
    unlink(lockPath_.c_str());
    ::close(fd_);
    fd_ = -1;
}

bool CArchiveChangeLock::ArchiveIsStill(const plat::FileIdentity& whenRead) const {
    const plat::FileIdentity now = plat::IdentityOfPath(target_);
    // An archive that was absent when read must still be absent. access is checked as well, so a
    // file whose identity cannot be taken now does not count as absent.
    if (!whenRead.Known()) return !now.Known() && access(target_.c_str(), F_OK) != 0;
    return now == whenRead;
}

int CArchiveChangeLock::SweepTemporaryArchives() const {
    if (fd_ < 0) return 0;
    const std::string folder = plat::FolderOf(target_).empty() ? "." : plat::FolderOf(target_);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return 0;
    DIR* dir = fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryArchiveOf(name, target_)) continue;
        struct stat st;
        // The check is made on the name in the folder without following links, so links,
        // non-regular files and other users' files are passed over.
        if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid())
            continue;
        if (unlinkat(folderFd, name.c_str(), 0) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}
