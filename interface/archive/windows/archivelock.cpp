// archive/archivelock.h on Windows: the lock is LockFileEx on the lock file, which is
// opened never through a reparse point; temporary archives are made in a held folder and
// swept by opening them for deletion without sharing, which a live writer's handle refuses.
#include "archive/archivelock.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "archive/archivefolder.h"
#include "platform/fileio.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/heldfolder.h"
#include "platform/paths.h"
#include "platform/widetext.h"
#include "platform/windowserror.h"

namespace {

constexpr int POLL_MILLISECONDS = 50;

}  // namespace

std::string ResolveArchiveTarget(const std::string& archivePath) { return plat::FinalPathOf(archivePath); }

int OpenFolderOf(const std::string& targetPath) {
    const std::string parent = plat::FolderOf(targetPath);
    return plat::HoldFolder(parent.empty() ? "." : parent, true);
}

int CreateOwnerOnlyFileIn(int folderFd, const std::string& name) {
    const std::string folder = plat::PathOfHeldFolder(folderFd);
    if (folder.empty()) {
        errno = EBADF;
        return -1;
    }
    return plat::CreateNewFile(folder + name, 0600, plat::FileAccess::ReadWrite);
}

CArchiveChangeLock::~CArchiveChangeLock() { Release(); }

CArchiveChangeLock::Result CArchiveChangeLock::Acquire(const std::string& archivePath, int waitMilliseconds) {
    Release();
    error_ = 0;
    target_ = ResolveArchiveTarget(archivePath);
    lockPath_ = ArchiveLockPath(target_);
    const std::wstring wide = plat::WideOf(lockPath_);
    if (wide.empty()) {
        error_ = EINVAL;
        return Result::Failed;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        // Delete sharing lets the holder remove the name while it still holds the lock.
        const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // A name being removed by the holder before us refuses opens until it is gone.
            if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES &&
                std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MILLISECONDS));
                continue;
            }
            const DWORD attributes = GetFileAttributesW(wide.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
                return Result::Unusable;
            SetLastError(error);
            error_ = plat::ErrnoOfLastError();
            return Result::Failed;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
            CloseHandle(file);
            return Result::Unusable;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_NOINHERIT);
        if (fd < 0) {
            CloseHandle(file);
            error_ = EMFILE;
            return Result::Failed;
        }
        if (plat::LockWholeFile(fd, false)) {
            // The holder before us may have removed the file it locked: the lock counts only
            // on the file that still has the name.
            if (plat::IdentityOfDescriptor(fd).SameFileAs(plat::IdentityOfPath(lockPath_))) {
                fd_ = fd;
                return Result::Locked;
            }
            _close(fd);
            continue;
        }
        _close(fd);
        if (std::chrono::steady_clock::now() >= deadline) return Result::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MILLISECONDS));
    }
}

void CArchiveChangeLock::Release() {
    if (fd_ < 0) return;
    // Removed while still held, so a waiter that opened it retries on a fresh file.
    const std::wstring wide = plat::WideOf(lockPath_);
    if (!wide.empty()) DeleteFileW(wide.c_str());
    _close(fd_);
    fd_ = -1;
}

bool CArchiveChangeLock::ArchiveIsStill(const plat::FileIdentity& whenRead) const {
    const plat::FileIdentity now = plat::IdentityOfPath(target_);
    if (!whenRead.Known()) {
        const std::wstring wide = plat::WideOf(target_);
        return !now.Known() && !wide.empty() && GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES;
    }
    return now == whenRead;
}

int CArchiveChangeLock::SweepTemporaryArchives() const {
    if (fd_ < 0) return 0;
    const std::string parent = plat::FolderOf(target_);
    const std::string folder = plat::WithTrailingSeparator(parent.empty() ? "." : parent);
    int removed = 0;
    for (const plat::FolderEntry& entry : plat::FolderEntries(folder)) {
        const std::string& name = entry.name;
        if (!IsTemporaryArchiveOf(name, target_)) continue;
        if (plat::RemoveUnlessHeld(folder + name, false)) ++removed;
    }
    return removed;
}
