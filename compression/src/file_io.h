#pragma once
// Plain descriptor I/O: open a regular file, read with EINTR retry, write everything.
// POSIX descriptors in file_io.cpp; on Windows C run-time descriptors over file handles
// (file_io_windows.cpp), the paths UTF-8.
#include <sys/types.h>

#include <cstddef>

namespace compression {

// Opens an existing regular file for reading; -1 when it is missing or not a regular file.
// *size, when given, is its size then.
int OpenRegularFileForReading(const char* path, long long* size = nullptr);

// Reads up to size bytes. Returns the count (0 at end of file) or -1 on error.
ssize_t ReadSome(int fd, unsigned char* buffer, size_t size);

// A short pause while another thread writes more of a file being read.
void PauseForWriter();

// Writes all size bytes; false on any error.
bool WriteAll(int fd, const unsigned char* data, size_t size);

// Closes a descriptor when it goes out of scope.
class ScopedFd {
public:
    explicit ScopedFd(int fd) : fd_(fd) {}
    ~ScopedFd();
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace compression
