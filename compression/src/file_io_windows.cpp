// file_io.h on Windows: C run-time descriptors in binary mode over handles opened by their
// wide paths.
#include "file_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>
#include <string>

#include "platform/widetext.h"

namespace compression {

int OpenRegularFileForReading(const char* path, long long* size) {
    const std::wstring wide = path ? plat::WideOf(path) : std::wstring();
    if (wide.empty()) return -1;
    // A folder cannot be opened this way; devices and pipes are refused below.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    if (fd >= 0 && size) *size = _filelengthi64(fd);
    return fd;
}

ssize_t ReadSome(int fd, unsigned char* buffer, size_t size) {
    const unsigned count = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
    return _read(fd, buffer, count);
}

void PauseForWriter() { Sleep(1); }

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const unsigned count = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
        const int n = _write(fd, data, count);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ScopedFd::~ScopedFd() {
    if (fd_ >= 0) _close(fd_);
}

}  // namespace compression
