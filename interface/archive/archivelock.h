#pragma once
// Changing an archive safely when other programs may change it too: an exclusive lock on a
// lock file beside the archive, held for the whole read-modify-rename; the temporary
// archives a change writes beside it, with names the next change recognises and sweeps.
// An archive path that is a symbolic link is followed to its target: lock, temporary file
// and rename all happen beside the target, and the link stays a link.
#include <string>

#include "platform/fileidentity.h"

// The archive a path names: the path itself, or the end of its chain of symbolic links
// (a relative link taken from its own folder). A dangling link gives its target, so a new
// archive is created there.
std::string ResolveArchiveTarget(const std::string& archivePath);

// What the lock and the temporary archives of an archive are named after: its file name
// when it has at most 64 bytes, else its first 64 bytes (cut at a character's start), '~'
// and 16 hex digits of a hash of the whole name. Unique per archive name, and short
// enough that every name made from it fits the file system.
std::string ArchiveNameKey(const std::string& fileName);

// "<folder>/.<key>.lock" beside the target.
std::string ArchiveLockPath(const std::string& targetPath);

// True for the names ArchiveLockPath and CreateTemporaryArchive give for some archive
// (folder walks leave them out: they are never inputs).
bool IsArchiveLockFileName(const std::string& fileName);
bool IsTemporaryArchiveName(const std::string& fileName);

// A fresh name for a temporary archive of the archive at targetPath (random, so the next
// is another), and whether a file name is one of them.
std::string NewTemporaryArchiveName(const std::string& targetPath);
bool IsTemporaryArchiveOf(const std::string& fileName, const std::string& targetPath);

// A new, empty, owner-only file beside the target under a recognisable temporary name
// "<folder>/.<key>.<8 random characters>.arctmp". Returns the open
// descriptor and the path, or -1 (errno says why).
int CreateTemporaryArchive(const std::string& targetPath, std::string* temporaryPath);
// The same in the open folder folderFd, which is the folder of targetPath.
int CreateTemporaryArchiveAt(int folderFd, const std::string& targetPath, std::string* temporaryPath);

// Test point: where another program could swap the temporary archive's name. The hook
// (none in the programs) is called with the temporary path right after the file is made
// and right before it is renamed into place.
enum class TemporaryArchiveStep { Created, BeforeRename };
using TemporaryArchiveHook = void (*)(TemporaryArchiveStep step, const std::string& temporaryPath);
void SetTemporaryArchiveHook(TemporaryArchiveHook hook);
void RunTemporaryArchiveHook(TemporaryArchiveStep step, const std::string& temporaryPath);

class CArchiveChangeLock {
public:
    enum class Result {
        Locked,
        Busy,    // another program held the lock for the whole wait
        Failed,    // the lock file could not be made or opened (Error() says why)
        Unusable,  // something other than a regular file has the lock's name (a FIFO, a
                   // device, a folder, a link): refused, never opened for waiting
    };

    CArchiveChangeLock() = default;
    ~CArchiveChangeLock();  // releases
    CArchiveChangeLock(const CArchiveChangeLock&) = delete;
    CArchiveChangeLock& operator=(const CArchiveChangeLock&) = delete;

    // Takes the lock of the archive at archivePath (followed to its target), waiting up to
    // waitMilliseconds for another holder to let go. A holder that died has let go.
    Result Acquire(const std::string& archivePath, int waitMilliseconds = 5000);
    // Removes the lock file and lets go. Safe to call twice.
    void Release();
    bool Held() const { return fd_ >= 0; }

    // The archive's real path (where the new archive is renamed to) and its lock file.
    const std::string& TargetPath() const { return target_; }
    const std::string& LockPath() const { return lockPath_; }
    int Error() const { return error_; }

    // Under the lock: the archive on disk is still the one whose identity was taken when it
    // was read (an archive that did not exist then must still not exist).
    bool ArchiveIsStill(const plat::FileIdentity& whenRead) const;

    // Under the lock: removes the temporary archives of this archive that an earlier change
    // left behind when it was killed (only regular files of this user, never through a
    // link). Returns how many were removed.
    int SweepTemporaryArchives() const;

private:
    std::string target_;
    std::string lockPath_;
    int fd_ = -1;
    int error_ = 0;
};
