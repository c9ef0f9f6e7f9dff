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

std::string CTemporaryArchive::ReadPath() const {
    if (fd_ < 0) return std::string();
    return placed_ ? targetPath_ : path_;
}

bool CTemporaryArchive::NameIsThisFile(const std::string& name) const {
    const std::string folder = plat::PathOfHeldFolder(folder_);
    return !folder.empty() && plat::IdentityOfPath(folder + name).SameFileAs(plat::IdentityOfDescriptor(fd_));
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
    if (fd_ < 0 || !plat::IdentityOfDescriptor(fd_).SameFileAs(written)) {
        swapped_ = true;
        errno = 0;
        return false;
    }
    return true;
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
