// Making a temporary archive beside its target; what is the same on every system.
#include <errno.h>

#include "archive/archivefolder.h"
#include "archive/archivelock.h"
#include "archive/temporaryarchive.h"
#include "platform/fileio.h"
#include "platform/paths.h"

// Tries up to 100 fresh names. Only EEXIST leads to another attempt; any other failure returns -1
// at once with errno from the create. After 100 collisions the result is -1 with errno set to
// EEXIST.
int CreateTemporaryArchiveAt(int folderFd, const std::string& targetPath, std::string* temporaryPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = NewTemporaryArchiveName(targetPath);
        const int fd = CreateOwnerOnlyFileIn(folderFd, name);
        if (fd >= 0) {
            *temporaryPath = plat::FolderOf(targetPath) + name;
            RunTemporaryArchiveHook(TemporaryArchiveStep::Created, *temporaryPath);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

int CreateTemporaryArchive(const std::string& targetPath, std::string* temporaryPath) {
    const int folder = OpenFolderOf(targetPath);
    if (folder < 0) return -1;
    const int fd = CreateTemporaryArchiveAt(folder, targetPath, temporaryPath);
    // errno is saved around CloseFile, so the caller sees the creation's error rather than the
    // close's.
    const int error = errno;
    plat::CloseFile(folder);
    errno = error;
    return fd;
}

CTemporaryArchive::~CTemporaryArchive() { Discard(); }

bool CTemporaryArchive::Create(const std::string& targetPath) {
    // Any earlier file held by this object is discarded first, so one object holds one temporary
    // archive at a time.
    Discard();
    placed_ = false;
    swapped_ = false;
    folder_ = OpenFolderOf(targetPath);
    if (folder_ < 0) return false;
    fd_ = CreateTemporaryArchiveAt(folder_, targetPath, &path_);
    if (fd_ < 0) {
        // errno is kept across CloseAll, which also releases the folder descriptor opened above.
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

// Closes without removing, so the destructor's Discard no longer touches the file.
std::string CTemporaryArchive::Keep() {
    const std::string path = path_;
    CloseAll();
    return path;
}

// Closes both descriptors but removes no name; Discard does the removal before calling this.
void CTemporaryArchive::CloseAll() {
    if (fd_ >= 0) plat::CloseFile(fd_);
    if (folder_ >= 0) plat::CloseFile(folder_);
    fd_ = -1;
    folder_ = -1;
}
