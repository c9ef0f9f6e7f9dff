#include "file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace compression {

int OpenRegularFileForReading(const char* path, long long* size) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below. On a
    // regular file it changes nothing, so it stays.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    if (size) *size = static_cast<long long>(st.st_size);
    return fd;
}

ssize_t ReadSome(int fd, unsigned char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

void PauseForWriter() {
    const timespec pause{0, 1000 * 1000};
    nanosleep(&pause, nullptr);
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ScopedFd::~ScopedFd() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace compression
