/*
 * Implements, on POSIX, the placing of extracted files into the destination folder. Names are
 * resolved through the folder's descriptor, and a link at a name is not followed. Place moves a
 * finished file from the work folder by rename and falls back to CopyIn when the rename crosses
 * file systems. CopyIn writes into an unnamed O_TMPFILE where that is available, or else into a
 * locked hidden partial copy, and renames it over the target only once the copy is complete.
 * SweepPartialCopies removes partial copies whose writers are gone, once per folder per process,
 * and ForgetSweptFolders clears that record.
 */
#include "archive/destinationfolder.h"

#include <errno.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <vector>

#include "archive/archivefolder.h"
#include "platform/filedescriptor.h"
#include "platform/paths.h"

namespace {

// Folders swept by this process already (device, inode).
std::mutex g_sweptMutex;
std::set<std::pair<dev_t, ino_t>> g_swept;

}  // namespace

// After this call, SweepPartialCopies sweeps a folder again even if it was swept before.
void ForgetSweptFolders() {
    std::lock_guard<std::mutex> lock(g_sweptMutex);
    g_swept.clear();
}

int SweepPartialCopies(int folder) {
    struct stat self;
    if (fstat(folder, &self) != 0) return 0;
    {
        std::lock_guard<std::mutex> lock(g_sweptMutex);
        // The record is keyed on device and inode, so the same folder reached through another path
        // or descriptor is still swept once. Inserting under the mutex also keeps two threads from
        // sweeping the same folder together.
        if (!g_swept.insert({self.st_dev, self.st_ino}).second) return 0;
    }
    // The folder is reopened through "." because fdopendir takes over the descriptor and closedir
    // closes it; the caller's descriptor stays open.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) ::close(listing);
        return 0;
    }
    // All names are collected before any is removed, so the removals do not disturb the directory
    // listing.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (IsPartialCopyName(entry->d_name)) names.push_back(entry->d_name);
    closedir(dir);
    int removed = 0;
    for (const std::string& name : names) {
        // Only this user's plain files, and only when no live writer holds them locked.
        plat::FileDescriptor file(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        // O_NONBLOCK keeps the open from hanging on a FIFO. A link count above 1 means the file
        // also lives elsewhere, so it is passed over. A failed non-blocking flock means a writer
        // still holds the file.
        if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
            st.st_nlink != 1 || flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat now;
        // Still the file that was looked at.
        if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino && unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

int CopyDescriptorContents(int from, int to) {
    for (;;) {
        // Asks for up to 1 GiB per call from the current offsets and loops until end of file. The
        // errors listed mean this kernel or these file systems cannot do the copy, so it continues
        // with read and write from wherever the offsets were left.
        const ssize_t moved = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (moved > 0) continue;
        if (moved == 0) return 0;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM) break;
        return errno;
    }
    // Plain reads for whatever copy_file_range did not move.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            // A write that moves nothing would loop forever, so it is reported as EIO.
            if (put == 0) return EIO;
            done += put;
        }
    }
}

const char kRelativeFolderSeparators[] = "/";

int OpenChosenFolder(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// With O_NOFOLLOW, a link at the name fails the open rather than leading elsewhere. EEXIST from
// mkdirat means the folder appeared in between, and the open is tried again. On failure the lstat
// only sets *link, and errno is restored so the caller sees the open's error.
int OpenFolderBelow(int parent, const std::string& name, bool create, bool* link) {
    *link = false;
    int next = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create) {
        if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
        next = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
        const int error = errno;
        struct stat st;
        *link = fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        errno = error;
    }
    return next;
}

NameState CDestinationFolder::StateOf(const std::string& fileName) const {
    struct stat st;
    // Looks at the name itself, not at a link's target; a missing name and a closed folder both
    // give Nothing.
    if (fd_ < 0 || fstatat(fd_, fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return NameState::Nothing;
    return S_ISDIR(st.st_mode) ? NameState::Folder : NameState::Other;
}

PlaceResult CDestinationFolder::CopyIn(int from, const std::string& fileName, mode_t mode) const {
    const std::string target = PathOf(fileName);
    if (fd_ < 0) return PlaceResultOf(PlaceOutcome::Failed, target, EBADF);
    if (StateOf(fileName) == NameState::Folder) return PlaceResultOf(PlaceOutcome::FolderInTheWay, target);
    // The copy is made in a file without a name where the file system allows it, so that
    // a kill leaves nothing; it gets a name only once whole. Elsewhere it is made under a
    // recognisable hidden name, locked while it is written, that a later extraction into
    // this folder removes when its writer is gone.
    const int unnamedFd = openat(fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const bool unnamed = unnamedFd >= 0;
    if (!unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return PlaceResultOf(PlaceOutcome::Failed, target, errno);
    std::string temporary;
    int namedFd = -1;
    // Up to 101 names are tried, and only EEXIST (a name already taken) moves on to another.
    for (int attempt = 0; !unnamed; ++attempt) {
        temporary = PartialCopyName(fileName);
        namedFd = openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (namedFd >= 0) break;
        if (errno != EEXIST || attempt == 100) return PlaceResultOf(PlaceOutcome::Failed, target, errno);
    }
    plat::FileDescriptor out(unnamed ? unnamedFd : namedFd);
    // This exclusive lock is what SweepPartialCopies tests, so a partial copy whose writer is
    // still alive is skipped.
    flock(out.get(), LOCK_EX);
    int error = CopyDescriptorContents(from, out.get());
    if (!error && fchmod(out.get(), mode) != 0) error = errno;
    if (unnamed) {
        // linkat through /proc/self/fd with AT_SYMLINK_FOLLOW gives the unnamed file a
        // partial-copy name. The following rename then replaces the target name in one step.
        const std::string self = "/proc/self/fd/" + std::to_string(out.get());
        for (int attempt = 0; !error; ++attempt) {
            temporary = PartialCopyName(fileName);
            if (linkat(AT_FDCWD, self.c_str(), fd_, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            if (errno != EEXIST || attempt == 100) error = errno;
        }
    }
    // Records whether a named temporary exists to remove on failure. This is always true for the
    // named fallback; for the unnamed file it is true only once linkat has succeeded.
    const bool named = !unnamed || !error;
    if (!error && renameat(fd_, temporary.c_str(), fd_, fileName.c_str()) != 0) error = errno;
    // A failure reported by close counts too, when nothing failed before it.
    if (!out.Close() && !error) error = errno;
    if (!error) return PlaceResultOf(PlaceOutcome::Placed);
    if (named) unlinkat(fd_, temporary.c_str(), 0);
    // EISDIR from renameat means a folder now has the target name.
    if (error == EISDIR) return PlaceResultOf(PlaceOutcome::FolderInTheWay, target);
    return PlaceResultOf(PlaceOutcome::Failed, target, error);
}

PlaceResult CDestinationFolder::Place(const std::string& finishedPath, const std::string& fileName, mode_t mode) const {
    const std::string target = PathOf(fileName);
    if (fd_ < 0) return PlaceResultOf(PlaceOutcome::Failed, target, EBADF);
    // The finished file lies in the private work folder: its name is safe to open. A
    // folder at fileName fails the rename (EISDIR) and is left as it was.
    plat::FileDescriptor finished(::open(finishedPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (finished.get() < 0) return PlaceResultOf(PlaceOutcome::Failed, finishedPath, errno);
    // The mode is set before the move, so the file appears under its name with its final
    // permissions already in place.
    if (fchmod(finished.get(), mode) != 0) return PlaceResultOf(PlaceOutcome::Failed, finishedPath, errno);
    // rename replaces whatever has the name, a link included, and never follows it.
    if (renameat(AT_FDCWD, finishedPath.c_str(), fd_, fileName.c_str()) == 0) return PlaceResultOf(PlaceOutcome::Placed);
    if (errno == EISDIR) return PlaceResultOf(PlaceOutcome::FolderInTheWay, target);
    // EXDEV means the work folder and the destination are on different file systems, so the
    // contents are copied in instead; any other error is final.
    if (errno != EXDEV) return PlaceResultOf(PlaceOutcome::Failed, target, errno);
    const PlaceResult copied = CopyIn(finished.get(), fileName, mode);
    // The work copy is removed only once the copy has been placed; on failure it stays where it
    // was.
    if (copied.outcome == PlaceOutcome::Placed) unlink(finishedPath.c_str());
    return copied;
}
