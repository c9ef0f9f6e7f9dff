#include "archive/temporaryarchive.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/archivelock.h"
#include "platform/files.h"
#include "platform/paths.h"

CTemporaryArchive::~CTemporaryArchive() { Discard(); }

bool CTemporaryArchive::Create(const std::string& targetPath) {
    Discard();
    placed_ = false;
    swapped_ = false;
    const std::string parent = plat::FolderOf(targetPath);
    const std::string folder = parent.empty() ? "." : parent;
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) return false;
    fd_ = CreateTemporaryArchiveAt(folder_, targetPath, &path_);
    if (fd_ < 0) {
        const int error = errno;
        CloseAll();
        errno = error;
        return false;
    }
    name_ = plat::FileNameOf(path_);
    targetPath_ = targetPath;
    targetName_ = plat::FileNameOf(targetPath);
    return true;
}

std::string CTemporaryArchive::ReadPath() const { return fd_ < 0 ? std::string() : plat::DescriptorPath(fd_); }

bool CTemporaryArchive::NameIsThisFile(const std::string& name) const {
    struct stat named, opened;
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
    placed_ = true;
    if (!NameIsThisFile(targetName_)) {
        swapped_ = true;
        errno = 0;
        return false;
    }
    fsync(folder_);  // the rename itself to disk; a failure here changes nothing renamed
    return true;
}

std::string CTemporaryArchive::Keep() {
    const std::string path = path_;
    CloseAll();
    return path;
}

void CTemporaryArchive::Discard() {
    if (fd_ >= 0 && !placed_ && NameIsThisFile(name_)) unlinkat(folder_, name_.c_str(), 0);
    CloseAll();
}

void CTemporaryArchive::CloseAll() {
    if (fd_ >= 0) ::close(fd_);
    if (folder_ >= 0) ::close(folder_);
    fd_ = -1;
    folder_ = -1;
}
