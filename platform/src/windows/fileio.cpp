// platform/fileio.h on Windows: handles opened with FILE_FLAG_OPEN_REPARSE_POINT, refused
// when what they opened is a reparse point, then wrapped as C run-time descriptors.
#include "platform/fileio.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/widetext.h"
#include "systemerror.h"
#include "../writeinfull.h"

namespace plat {

namespace {

// Maps a C run-time descriptor to its OS handle, setting errno to EBADF when the descriptor is not
// open.
HANDLE HandleOf(int fd) {
    const intptr_t handle = _get_osfhandle(fd);
    if (handle == -1) errno = EBADF;
    return handle == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

// False both when the query fails and when the handle is not a reparse point.
bool IsReparsePoint(HANDLE file) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    return GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info) &&
           (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// On success the descriptor owns the handle; when wrapping fails the handle is closed here and
// errno is EMFILE, so callers only ever close the descriptor.
int Wrap(HANDLE file, int crtFlags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), crtFlags);
    if (fd < 0) {
        CloseHandle(file);
        errno = EMFILE;
    }
    return fd;
}

}  // namespace

int OpenForReading(const std::string& path) {
    const std::wstring wide = WideOf(path);
    // An empty path gives ENOENT; a nonempty path that WideOf could not convert gives EINVAL.
    if (wide.empty()) {
        errno = path.empty() ? ENOENT : EINVAL;
        return -1;
    }
    // Sharing read, write and delete lets others keep using or renaming the file while this handle
    // is open; reparse points are followed here.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FailedWithLastError();
        return -1;
    }
    return Wrap(file, _O_BINARY | _O_NOINHERIT | _O_RDONLY);
}

// Examining opens the same way as reading on this system.
int OpenToExamine(const std::string& path) { return OpenForReading(path); }

int OpenPinned(const std::string& path) {
    const std::wstring wide = WideOf(path);
    if (wide.empty()) {
        errno = path.empty() ? ENOENT : EINVAL;
        return -1;
    }
    // Sharing only reading keeps others from writing, deleting or renaming the file while this
    // handle stays open.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FailedWithLastError();
        return -1;
    }
    return Wrap(file, _O_BINARY | _O_NOINHERIT | _O_RDONLY);
}

// Returns the path unchanged; the descriptor is not consulted.
std::string PinnedPath(int, const std::string& path) { return path; }

// The mode argument is ignored. CREATE_NEW fails when anything already has the name, and
// FILE_FLAG_OPEN_REPARSE_POINT keeps an existing link from being followed.
int CreateNewFile(const std::string& path, unsigned, FileAccess access) {
    const std::wstring wide = WideOf(path);
    if (wide.empty()) {
        errno = path.empty() ? ENOENT : EINVAL;
        return -1;
    }
    // Any access other than Write, Read and Append included, opens for both reading and writing.
    const bool both = access != FileAccess::Write;
    const HANDLE file = CreateFileW(wide.c_str(), both ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FailedWithLastError();
        return -1;
    }
    return Wrap(file, _O_BINARY | _O_NOINHERIT | (both ? _O_RDWR : _O_WRONLY));
}

int OpenExistingFile(const std::string& path, FileAccess access) {
    const std::wstring wide = WideOf(path);
    if (wide.empty()) {
        errno = path.empty() ? ENOENT : EINVAL;
        return -1;
    }
    DWORD rights = GENERIC_READ;
    int crtFlags = _O_BINARY | _O_NOINHERIT;
    // Append asks only for FILE_APPEND_DATA, so the system places each write at the end;
    // SYNCHRONIZE is asked for with it.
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
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link as itself, so a successful open may still be a
    // link; it is refused with ELOOP.
    if (IsReparsePoint(file)) {
        CloseHandle(file);
        errno = ELOOP;
        return -1;
    }
    return Wrap(file, crtFlags);
}

int64_t ReadAt(int fd, void* buffer, size_t size, int64_t offset) {
    const HANDLE file = HandleOf(fd);
    if (file == INVALID_HANDLE_VALUE) return -1;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    // Each call reads at most 0x40000000 bytes, so the count may be shorter than size even before
    // the end of the file.
    const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!ReadFile(file, buffer, wanted, &read, &at)) {
        // Reading at or past the end reports ERROR_HANDLE_EOF; it is returned as 0 bytes, as end
        // of file.
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        FailedWithLastError();
        return -1;
    }
    return read;
}

bool WriteAt(int fd, const void* buffer, size_t size, int64_t offset) {
    const HANDLE file = HandleOf(fd);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The lambda receives the bytes left and the count already done, and writes at offset plus
    // that count, so the descriptor's position plays no part.
    return WriteInFull(buffer, size, [file, offset](const char* bytes, size_t left, int64_t done) -> int64_t {
        const uint64_t at = static_cast<uint64_t>(offset + done);
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        // Each write is capped at 0x40000000 bytes; a larger buffer takes more than one call.
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, &where)) {
            FailedWithLastError();
            return -1;
        }
        return written;
    });
}

bool WriteAll(int fd, const void* buffer, size_t size) {
    // Unlike WriteAt, writes at the descriptor's current position through the run-time, which
    // honours _O_APPEND.
    return WriteInFull(buffer, size, [fd](const char* bytes, size_t left, int64_t) -> int64_t {
        const unsigned chunk = left > 0x40000000u ? 0x40000000u : static_cast<unsigned>(left);
        return _write(fd, bytes, chunk);
    });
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

// Unlike LengthOf, refuses anything but a plain disk file with EINVAL, so pipes, consoles, folders
// and links give -1.
int64_t RegularFileLength(int fd) {
    const HANDLE file = HandleOf(fd);
    if (file == INVALID_HANDLE_VALUE) return -1;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        errno = EINVAL;
        return -1;
    }
    // The size comes in two 32-bit halves: high 1 and low 0 give 4294967296.
    return static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

bool SetLength(int fd, int64_t length) {
    // _chsize_s returns its error code instead of setting errno, so it is copied into errno.
    const errno_t error = _chsize_s(fd, length);
    if (error != 0) errno = error;
    return error == 0;
}

bool SyncFile(int fd) {
    const HANDLE file = HandleOf(fd);
    // FailedWithLastError runs only when the flush fails.
    return file != INVALID_HANDLE_VALUE && (FlushFileBuffers(file) != 0 || FailedWithLastError());
}

// Modes have no meaning here; the call only checks that fd is open.
bool SetModeOf(int fd, unsigned) { return HandleOf(fd) != INVALID_HANDLE_VALUE; }

int DuplicateDescriptor(int fd) {
    const HANDLE file = HandleOf(fd);
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return -1;
    // The copy keeps the same access, is not inherited by child processes, and gets its own
    // descriptor that must be closed separately.
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        FailedWithLastError();
        return -1;
    }
    return Wrap(copy, _O_BINARY | _O_NOINHERIT);
}

// Returns 1 when input is ready or the pipe is broken, so that a read can see the end, 0 on
// timeout and -1 on error.
int WaitForInput(int fd, int milliseconds) {
    const HANDLE input = HandleOf(fd);
    if (input == INVALID_HANDLE_VALUE) return -1;
    switch (GetFileType(input)) {
        case FILE_TYPE_PIPE: {
            // Pipes signal nothing: looked at in short steps.
            const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
            for (;;) {
                DWORD available = 0;
                if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr))
                    return GetLastError() == ERROR_BROKEN_PIPE ? 1 : (FailedWithLastError(), -1);
                if (available > 0) return 1;
                if (GetTickCount64() >= until) return 0;
                Sleep(10);
            }
        }
        case FILE_TYPE_CHAR: {
            // Console and other character handles are waitable and signal when input is pending.
            const DWORD waited = WaitForSingleObject(input, static_cast<DWORD>(milliseconds));
            return waited == WAIT_OBJECT_0 ? 1 : waited == WAIT_TIMEOUT ? 0 : -1;
        }
        // Disk files and any other type count as always ready.
        default: return 1;
    }
}

bool CloseFile(int fd) { return _close(fd) == 0; }

std::string CurrentFolder() {
    // Asked with size 0, the call returns the length needed including the terminating NUL; the
    // second call returns the count written without it, so written >= length means the folder
    // changed between calls.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return std::string();
    std::wstring wide(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, wide.data());
    if (written == 0 || written >= length) return std::string();
    wide.resize(written);
    return Utf8Of(wide);
}

}  // namespace plat
