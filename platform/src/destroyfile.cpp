#include "platform/destroyfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/filedescriptor.h"
#include "platform/paths.h"

namespace plat {
namespace {

DestroyResult Result(DestroyOutcome outcome, int error = 0) { return DestroyResult{outcome, error, false}; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name still refers to the open file: a name swapped since cannot take the removal.
bool NameStillNames(int folder, const std::string& name, const struct stat& opened) {
    struct stat now;
    return fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, opened);
}

bool ZeroRange(int fd, off_t from, off_t to) {
    static const char zeros[64 * 1024] = {};
    for (off_t at = from; at < to;) {
        const size_t chunk = static_cast<size_t>(std::min<off_t>(to - at, sizeof zeros));
        const ssize_t n = pwrite(fd, zeros, chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        at += n;
    }
    return true;
}

// Zeros over the parts of the file that hold data; holes stay holes, so a sparse file
// needs no more space than it has. Where the file system cannot tell, the whole length.
bool ZeroAllocatedParts(int fd, off_t size) {
    for (off_t at = 0; at < size;) {
        const off_t data = lseek(fd, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) return true;  // only a hole is left
            return errno == EINVAL && at == 0 ? ZeroRange(fd, 0, size) : false;
        }
        off_t hole = lseek(fd, data, SEEK_HOLE);
        if (hole < 0) return false;
        hole = std::min(hole, size);
        if (!ZeroRange(fd, data, hole)) return false;
        at = hole;
    }
    return true;
}

bool Overwrite(int fd, off_t size) {
    return ZeroAllocatedParts(fd, size) && fsync(fd) == 0 && ftruncate(fd, 0) == 0 && ftruncate(fd, 1000) == 0 &&
           ftruncate(fd, 0) == 0 && ftruncate(fd, 1000) == 0 && fsync(fd) == 0;
}

}  // namespace

DestroyResult DestroyFileByIdentity(const std::string& path, const FileIdentity& archived) {
    if (path.empty() || path.back() == kFolderSeparator) return Result(DestroyOutcome::Missing, ENOENT);
    const auto slash = path.rfind(kFolderSeparator);
    const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    // The folder the person named may itself be reached through links; below it, nothing is.
    FileDescriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return Result(errno == ENOENT ? DestroyOutcome::Missing : DestroyOutcome::Failed, errno);

    // Read-only first: identity, owner and links are checked before anything is changed,
    // and a file the person cannot write is still recognised.
    FileDescriptor reader(openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (reader.get() < 0) {
        if (errno == ELOOP) return Result(DestroyOutcome::NotRegularFile);
        return Result(errno == ENOENT ? DestroyOutcome::Missing : DestroyOutcome::Failed, errno);
    }
    struct stat opened;
    if (fstat(reader.get(), &opened) != 0) return Result(DestroyOutcome::Failed, errno);
    if (!S_ISREG(opened.st_mode)) return Result(DestroyOutcome::NotRegularFile);
    if (IdentityOfDescriptor(reader.get()) != archived) return Result(DestroyOutcome::Changed);
    if (opened.st_uid != geteuid()) return Result(DestroyOutcome::NotOwned);

    if (opened.st_nlink > 1) {
        // Other names share the data: it stays, only this name goes.
        if (!NameStillNames(folder.get(), name, opened)) return Result(DestroyOutcome::Changed);
        if (unlinkat(folder.get(), name.c_str(), 0) != 0) return Result(DestroyOutcome::Failed, errno);
        return Result(DestroyOutcome::OtherLinksRemain);
    }

    FileDescriptor writer(openat(folder.get(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (writer.get() < 0) return Result(errno == ELOOP ? DestroyOutcome::Changed : DestroyOutcome::Failed, errno);
    struct stat writing;
    if (fstat(writer.get(), &writing) != 0) return Result(DestroyOutcome::Failed, errno);
    if (!SameFile(writing, opened)) return Result(DestroyOutcome::Changed);  // swapped between the opens

    // From here a failure leaves a file under the name that is no longer the original.
    auto alteredFailure = [](int error) { return DestroyResult{DestroyOutcome::Failed, error, true}; };
    if (!Overwrite(writer.get(), writing.st_size)) return alteredFailure(errno);
    if (!writer.Close()) return alteredFailure(errno);
    if (!NameStillNames(folder.get(), name, opened)) return Result(DestroyOutcome::Changed);
    if (unlinkat(folder.get(), name.c_str(), 0) != 0) return alteredFailure(errno);
    return Result(DestroyOutcome::Destroyed);
}

}  // namespace plat
