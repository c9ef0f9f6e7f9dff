// platform/fileio.h on Windows: handles opened with FILE_FLAG_OPEN_REPARSE_POINT, refused
// when what they opened is a reparse point, then wrapped as C run-time descriptors.
#include "platform/fileio.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/widetext.h"
#include "systemerror.h"

namespace plat {

namespace {

HANDLE HandleOf(int fd) {
    const intptr_t handle = _get_osfhandle(fd);
    if (handle == -1) errno = EBADF;
    return handle == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

bool IsReparsePoint(HANDLE file) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    return GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info) &&
           (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

int OpenExistingFile(const std::string& path, FileAccess access) {
    const std::wstring wide = WideOf(path);
    if (wide.empty()) {
        errno = path.empty() ? ENOENT : EINVAL;
        return -1;
    }
    DWORD rights = GENERIC_READ;
    int crtFlags = _O_BINARY | _O_NOINHERIT;
    switch (access) {
        case FileAccess::Read: crtFlags |= _O_RDONLY; break;
        case FileAccess::Write: rights = GENERIC_WRITE; crtFlags |= _O_WRONLY; break;
        case FileAccess::ReadWrite: rights = GENERIC_READ | GENERIC_WRITE; crtFlags |= _O_RDWR; break;
        case FileAccess::Append: rights = FILE_APPEND_DATA | SYNCHRONIZE; crtFlags |= _O_WRONLY | _O_APPEND; break;
    }
    const HANDLE file = CreateFileW(wide.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FailedWithLastError();
        // A link that could not be opened as itself is still a link.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) errno = ELOOP;
        return -1;
    }
    if (IsReparsePoint(file)) {
        CloseHandle(file);
        errno = ELOOP;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), crtFlags);
    if (fd < 0) {
        CloseHandle(file);
        errno = EMFILE;
    }
    return fd;
}

int64_t ReadAt(int fd, void* buffer, size_t size, int64_t offset) {
    const HANDLE file = HandleOf(fd);
    if (file == INVALID_HANDLE_VALUE) return -1;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!ReadFile(file, buffer, wanted, &read, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        FailedWithLastError();
        return -1;
    }
    return read;
}

bool WriteAll(int fd, const void* buffer, size_t size) {
    const char* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
        const int written = _write(fd, bytes, chunk);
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
    const HANDLE file = HandleOf(fd);
    LARGE_INTEGER length;
    if (file == INVALID_HANDLE_VALUE) return -1;
    if (!GetFileSizeEx(file, &length)) {
        FailedWithLastError();
        return -1;
    }
    return length.QuadPart;
}

bool SetLength(int fd, int64_t length) {
    const errno_t error = _chsize_s(fd, length);
    if (error != 0) errno = error;
    return error == 0;
}

bool CloseFile(int fd) { return _close(fd) == 0; }

std::string CurrentFolder() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return std::string();
    std::wstring wide(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, wide.data());
    if (written == 0 || written >= length) return std::string();
    wide.resize(written);
    return Utf8Of(wide);
}

bool NameForReading(const std::string& target, const std::string& linkPath) {
    const std::wstring wideTarget = WideOf(target);
    const std::wstring wideLink = WideOf(linkPath);
    if (wideTarget.empty() || wideLink.empty()) {
        errno = EINVAL;
        return false;
    }
    if (!DeleteFileW(wideLink.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return FailedWithLastError();
    if (CreateHardLinkW(wideLink.c_str(), wideTarget.c_str(), nullptr)) return true;
    // Another volume: a copy reads the same bytes.
    return CopyFileW(wideTarget.c_str(), wideLink.c_str(), TRUE) != 0 || FailedWithLastError();
}

}  // namespace plat
