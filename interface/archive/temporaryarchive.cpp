/*
 * Finishes or abandons a temporary archive using only its held folder descriptor and its open
 * file. NameIsThisFile compares the device and inode found under a name in folder_ with those of
 * fd_. PutInPlace checks the temporary name with it before the rename and the target name after
 * it. Discard checks the temporary name with it before removing.
 */
#include "archive/temporaryarchive.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/archivelock.h"
#include "platform/files.h"
#include "platform/paths.h"

std::string CTemporaryArchive::ReadPath() const { return fd_ < 0 ? std::string() : plat::DescriptorPath(fd_); }

bool CTemporaryArchive::NameIsThisFile(const std::string& name) const {
    struct stat named, opened;
    // With AT_SYMLINK_NOFOLLOW, a link at the name is examined itself and so never matches the
    // open file.
    return fstatat(folder_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd_, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

bool CTemporaryArchive::PutInPlace() {
    if (fd_ < 0 || placed_) {
        errno = EBADF;
        return false;
    }
    if (fsync(fd_) != 0) return false;
    RunTemporaryArchiveHook(TemporaryArchiveStep::BeforeRename, path_);
    if (!NameIsThisFile(name_)) {
        swapped_ = true;
        errno = 0;
        return false;
    }
    if (renameat(folder_, name_.c_str(), folder_, targetName_.c_str()) != 0) return false;
    // placed_ is set as soon as the rename succeeds, so a later failed check does not lead Discard
    // to remove a name.
    placed_ = true;
    if (!NameIsThisFile(targetName_)) {
        swapped_ = true;
        errno = 0;
        return false;
    }
    fsync(folder_);  // the rename itself to disk; a failure here changes nothing renamed
    return true;
}

void CTemporaryArchive::Discard() {
    if (fd_ >= 0 && !placed_ && NameIsThisFile(name_)) unlinkat(folder_, name_.c_str(), 0);
    CloseAll();
}
