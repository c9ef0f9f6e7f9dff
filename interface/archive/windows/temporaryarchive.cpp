// archive/temporaryarchive.h on Windows. The folder is held (it cannot be renamed) and the
// temporary file's handle shares no deletion, so while it is open no one can rename,
// remove or swap its name: its path reads this very file. The rename needs the handle
// closed; the file's volume and index, taken before, are compared with what the target
// names after the rename, and the target is opened again as the descriptor.
#include "archive/temporaryarchive.h"

#include <errno.h>
#include <io.h>
#include <windows.h>
#undef ReplaceFile

#include "archive/archivelock.h"
#include "platform/fileidentity.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/heldfolder.h"
#include "platform/openfile.h"
#include "platform/paths.h"
#include "platform/widetext.h"

namespace {

bool SameFile(const plat::FileIdentity& a, const plat::FileIdentity& b) {
    return a.Known() && b.Known() && a.device == b.device && a.inode == b.inode;
}

}  // namespace

CTemporaryArchive::~CTemporaryArchive() { Discard(); }

bool CTemporaryArchive::Create(const std::string& targetPath) {
    Discard();
    placed_ = false;
    swapped_ = false;
    const std::string parent = plat::FolderOf(targetPath);
    folder_ = plat::HoldFolder(parent.empty() ? "." : parent, true);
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

std::string CTemporaryArchive::ReadPath() const {
    if (fd_ < 0) return std::string();
    return placed_ ? targetPath_ : path_;
}

bool CTemporaryArchive::NameIsThisFile(const std::string& name) const {
    const std::string folder = plat::PathOfHeldFolder(folder_);
    return !folder.empty() && SameFile(plat::IdentityOfPath(folder + name), plat::IdentityOfDescriptor(fd_));
}

bool CTemporaryArchive::PutInPlace() {
    if (fd_ < 0 || placed_) {
        errno = EBADF;
        return false;
    }
    if (!plat::SyncFile(fd_)) return false;
    RunTemporaryArchiveHook(TemporaryArchiveStep::BeforeRename, path_);
    const std::string folder = plat::PathOfHeldFolder(folder_);
    const plat::FileIdentity written = plat::IdentityOfDescriptor(fd_);
    if (folder.empty() || !written.Known() || !NameIsThisFile(name_)) {
        swapped_ = !folder.empty() && written.Known();
        errno = swapped_ ? 0 : EIO;
        return false;
    }
    _close(fd_);
    fd_ = -1;
    const bool renamed = plat::ReplaceFile(folder + name_, folder + targetName_);
    const int error = errno;
    // The descriptor again: the file under the target's name, or, when the rename failed,
    // the file under the temporary name.
    fd_ = plat::OpenForReading(folder + (renamed ? targetName_ : name_));
    if (!renamed) {
        errno = error ? error : EIO;
        return false;
    }
    placed_ = true;
    if (fd_ < 0 || !SameFile(plat::IdentityOfDescriptor(fd_), written)) {
        swapped_ = true;
        errno = 0;
        return false;
    }
    return true;
}

std::string CTemporaryArchive::Keep() {
    const std::string path = path_;
    CloseAll();
    return path;
}

void CTemporaryArchive::Discard() {
    if (fd_ >= 0 && !placed_ && NameIsThisFile(name_)) {
        const std::string folder = plat::PathOfHeldFolder(folder_);
        _close(fd_);
        fd_ = -1;
        plat::RemoveFile((folder + name_).c_str());
    }
    CloseAll();
}

void CTemporaryArchive::CloseAll() {
    if (fd_ >= 0) _close(fd_);
    if (folder_ >= 0) _close(folder_);
    fd_ = -1;
    folder_ = -1;
}
