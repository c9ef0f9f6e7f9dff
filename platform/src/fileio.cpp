#include "platform/fileio.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

int OpenFlags(FileAccess access) {
    switch (access) {
        case FileAccess::Read: return O_RDONLY;
        case FileAccess::Write: return O_WRONLY;
        case FileAccess::ReadWrite: return O_RDWR;
        case FileAccess::Append: return O_WRONLY | O_APPEND;
    }
    return O_RDONLY;
}

}  // namespace

int OpenExistingFile(const std::string& path, FileAccess access) {
    return ::open(path.c_str(), OpenFlags(access) | O_NOFOLLOW | O_CLOEXEC);
}

int64_t ReadAt(int fd, void* buffer, size_t size, int64_t offset) {
    return ::pread(fd, buffer, size, static_cast<off_t>(offset));
}

bool WriteAll(int fd, const void* buffer, size_t size) {
    const char* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

int64_t LengthOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool SetLength(int fd, int64_t length) { return ::ftruncate(fd, static_cast<off_t>(length)) == 0; }

bool CloseFile(int fd) { return ::close(fd) == 0; }

std::string CurrentFolder() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? std::string(here) : std::string();
}

bool NameForReading(const std::string& target, const std::string& linkPath) {
    if (symlink(target.c_str(), linkPath.c_str()) == 0) return true;
    return errno == EEXIST && unlink(linkPath.c_str()) == 0 && symlink(target.c_str(), linkPath.c_str()) == 0;
}

}  // namespace plat
