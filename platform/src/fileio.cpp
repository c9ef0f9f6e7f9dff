/*
 * Thin POSIX wrappers for work on descriptors: opening with close-on-exec, positioned and
 * sequential reads and writes, length, sync, mode, duplication and polling. Writes go through
 * WriteInFull, which is handed a callback that writes one piece, and each callback retries on
 * EINTR itself. The descriptors returned are plain integers, so the caller closes them with
 * CloseFile.
 */
#include "platform/fileio.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "writeinfull.h"

namespace plat {

namespace {

int OpenFlags(FileAccess access) {
    switch (access) {
        case FileAccess::Read: return O_RDONLY;
        case FileAccess::Write: return O_WRONLY;
        case FileAccess::ReadWrite: return O_RDWR;
        case FileAccess::Append: return O_WRONLY | O_APPEND;
    }
    // Reached only for a value outside the four named accesses, which then falls back to
    // read-only.
    return O_RDONLY;
}

}  // namespace

int OpenExistingFile(const std::string& path, FileAccess access) {
    // O_NOFOLLOW makes open fail with ELOOP when the last path component is a symbolic link;
    // earlier components may still be links.
    return ::open(path.c_str(), OpenFlags(access) | O_NOFOLLOW | O_CLOEXEC);
}

int OpenForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

// O_NONBLOCK keeps the open of a FIFO or device from blocking when it is only being examined.
int OpenToExamine(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

int OpenPinned(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

std::string PinnedPath(int fd, const std::string& path) {
    const std::string pinned = "/proc/self/fd/" + std::to_string(fd);
    // For fd 5 this gives /proc/self/fd/5, and the given path comes back when /proc is absent or
    // that entry is not readable.
    return access(pinned.c_str(), R_OK) == 0 ? pinned : path;
}

int CreateNewFile(const std::string& path, unsigned mode, FileAccess access) {
    const int rights = access == FileAccess::Write ? O_WRONLY : O_RDWR;
    // O_EXCL with O_CREAT fails with EEXIST if anything already has the name, even a dangling
    // link; any access but Write gets read-write.
    return ::open(path.c_str(), rights | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

int64_t ReadAt(int fd, void* buffer, size_t size, int64_t offset) {
    // Returns the byte count, 0 at end of file, or -1; a short read is not retried here.
    return ::pread(fd, buffer, size, static_cast<off_t>(offset));
}

bool WriteAt(int fd, const void* buffer, size_t size, int64_t offset) {
    // done is the count already written, so each further piece lands at offset + done.
    return WriteInFull(buffer, size, [fd, offset](const char* bytes, size_t left, int64_t done) -> int64_t {
        ssize_t written;
        do written = ::pwrite(fd, bytes, left, static_cast<off_t>(offset + done));
        while (written < 0 && errno == EINTR);
        return written;
    });
}

bool WriteAll(int fd, const void* buffer, size_t size) {
    return WriteInFull(buffer, size, [fd](const char* bytes, size_t left, int64_t) -> int64_t {
        ssize_t written;
        do written = ::write(fd, bytes, left);
        while (written < 0 && errno == EINTR);
        return written;
    });
}

int64_t LengthOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int64_t RegularFileLength(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

bool SetLength(int fd, int64_t length) { return ::ftruncate(fd, static_cast<off_t>(length)) == 0; }

bool SyncFile(int fd) { return ::fsync(fd) == 0; }

bool SetModeOf(int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode)) == 0; }

// F_DUPFD_CLOEXEC sets close-on-exec on the copy in the same call, taking the lowest free number.
int DuplicateDescriptor(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

int WaitForInput(int fd, int milliseconds) {
    pollfd wanted{fd, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, milliseconds);
    // poll returns the count of ready descriptors; with one descriptor that folds to 1 ready, 0
    // timed out, -1 error.
    return ready > 0 ? 1 : ready;
}

bool CloseFile(int fd) { return ::close(fd) == 0; }

std::string CurrentFolder() {
    char here[PATH_MAX];
    // Empty when getcwd fails, for instance on a path longer than PATH_MAX.
    return getcwd(here, sizeof here) ? std::string(here) : std::string();
}

}  // namespace plat
