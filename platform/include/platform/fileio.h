#pragma once
// Descriptor-level file I/O by UTF-8 path, the same on every system. POSIX: open with
// O_NOFOLLOW and O_CLOEXEC, pread, ftruncate. Windows: a handle that never opens a reparse
// point (link, junction) at the last component, wrapped as a C run-time descriptor, wide
// paths and 64-bit offsets. Failures set errno.
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

enum class FileAccess { Read, Write, ReadWrite, Append };

// Opens an existing file; never through a symbolic link (reparse point) at the last
// component: -1 and ELOOP then. -1 with errno set on any failure.
int OpenExistingFile(const std::string& path, FileAccess access);
// Opens a file for reading, following links (what any reader of the path gets).
int OpenForReading(const std::string& path);
// Opens a path to see what it is: as OpenForReading, but a pipe or device does not make
// the open wait (POSIX O_NONBLOCK).
int OpenToExamine(const std::string& path);
// Opens a file for reading and keeps its name on it while the descriptor lives: POSIX
// cannot keep the name (PinnedPath then names the open file itself); Windows shares the
// file for reading only, so no one can write it, rename it or rename another over it.
int OpenPinned(const std::string& path);
// A path that reads the file a pinned descriptor holds: "/proc/self/fd/<n>" where that
// can be read, else path (on Windows always path, which the pin keeps on the file).
std::string PinnedPath(int fd, const std::string& path);
// Creates a new file exclusively (nothing at the name, a link included, is opened) with
// the given mode (POSIX; Windows: the folder's access), for writing or for both.
int CreateNewFile(const std::string& path, unsigned mode, FileAccess access = FileAccess::Write);
// Bytes read at offset (fewer at the end of the file), or -1.
int64_t ReadAt(int fd, void* buffer, size_t size, int64_t offset);
// Writes all size bytes at offset (the current position stays).
bool WriteAt(int fd, const void* buffer, size_t size, int64_t offset);
// Writes all size bytes at the current position (the end with FileAccess::Append).
bool WriteAll(int fd, const void* buffer, size_t size);
// The open file's length in bytes, or -1.
int64_t LengthOf(int fd);
// The length of an open regular file, or -1 when it is something else (or on failure).
int64_t RegularFileLength(int fd);
// Cuts or zero-extends the open file to length bytes.
bool SetLength(int fd, int64_t length);
// The file's data on disk.
bool SyncFile(int fd);
// Sets an open file's permission bits (POSIX); Windows: nothing to set, true.
bool SetModeOf(int fd, unsigned mode);
// A second descriptor for the same open file, not inherited by programs started later.
int DuplicateDescriptor(int fd);
// Waits up to milliseconds for something to read on fd (a regular file always has):
// 1 when there is (or the writer has gone), 0 when the time ran out, -1 on failure.
int WaitForInput(int fd, int milliseconds);
// Closes the descriptor; the close's own failure is a failure.
bool CloseFile(int fd);

// The current folder, "" when it cannot be told.
std::string CurrentFolder();

}  // namespace plat
