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
// Bytes read at offset (fewer at the end of the file), or -1.
int64_t ReadAt(int fd, void* buffer, size_t size, int64_t offset);
// Writes all size bytes at the current position (the end with FileAccess::Append).
bool WriteAll(int fd, const void* buffer, size_t size);
// The open file's length in bytes, or -1.
int64_t LengthOf(int fd);
// Cuts or zero-extends the open file to length bytes.
bool SetLength(int fd, int64_t length);
// Closes the descriptor; the close's own failure is a failure.
bool CloseFile(int fd);

// The current folder, "" when it cannot be told.
std::string CurrentFolder();

// Gives the file at target a second name, linkPath, that reads as it; a file already at
// linkPath is replaced. POSIX: a symbolic link to target (which should be absolute).
// Windows: a hard link, or a copy where the two names are on different volumes.
bool NameForReading(const std::string& target, const std::string& linkPath);

}  // namespace plat
