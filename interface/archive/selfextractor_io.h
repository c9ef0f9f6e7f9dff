#pragma once
// The archive class's file layer: stdio files that close themselves, exact reads and
// writes, the 1000-byte copy loop, little-endian integers and a fresh file beside a target.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/sefileinfo.h"

namespace archive_io {

// Buffer given to every stream the archive class opens, so that the 1000-byte copies
// of the format do not turn into 1000-byte system calls.
constexpr size_t STREAM_BUFFER_SIZE = 256 * 1024;

// Owns one FILE* (and its stream buffer); closes it on every path.
class StdioFile {
public:
    StdioFile() = default;
    ~StdioFile();
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;

    // bufferSize 0: unbuffered, for a file read in one piece.
    bool Open(const std::string& path, const char* mode, size_t bufferSize = STREAM_BUFFER_SIZE);
    bool AdoptDescriptor(int fd, const char* mode);  // takes the descriptor in every case
    FILE* Get() const { return file_; }
    // Flushes and closes; false when a buffered write failed.
    bool Close();

private:
    void GiveBuffer(size_t size);
    FILE* file_ = nullptr;
    char* buffer_ = nullptr;
};

// Length of an open stream's file as the system has it (unflushed writes not counted), or -1.
int64_t StreamLength(FILE* file);
int64_t CurrentPosition(FILE* file);
bool SeekTo(FILE* file, int64_t position);

bool ReadExact(FILE* file, void* into, size_t length);
bool WriteAll(FILE* file, const void* from, size_t length);
bool WriteLe32(FILE* file, uint32_t value);
uint32_t Le32At(const uint8_t* bytes);

// One directory record per entry, then the entry count, the pass-phrase fingerprint, the
// wrapped session key and the magic: everything after the entry data but the file fingerprint.
bool WriteDirectoryAndTrailer(FILE* out, const PayloadEntry* entries, int count,
                              const uint8_t* passPhraseFingerprint, const uint8_t* wrappedSessionKey);

// Copies exactly `length` bytes through a buffer of COPY_BUFFER_SIZE bytes. A source
// that ends early is a failure, never a wait.
// Stops with errno ECANCELED between buffers once *stop is raised (when given).
bool CopyBytes(FILE* from, FILE* to, uint64_t length, const std::atomic<int>* stop = nullptr);
// The same into a descriptor, in pieces of up to 128 KiB (one write for a small entry);
// lastBytes (when given) gets the last 4 bytes copied, zeros first when fewer were.
bool CopyBytesToDescriptor(FILE* from, int to, uint64_t length, const std::atomic<int>* stop = nullptr,
                           uint8_t lastBytes[4] = nullptr);

// Creates a new file with a unique name in the folder of `targetPath` (the name starts
// with '.' and the target's file name), exclusively, with `mode` less the umask.
// Returns the descriptor (and the name in *createdPath), or -1.
int CreateFileBeside(const std::string& targetPath, mode_t mode, std::string* createdPath);

// Creates path anew in a folder that only this process writes (a private work folder):
// exclusively, never through a link, after removing whatever a run left at that name.
// `mode` less the umask. Returns the descriptor (for writing), or -1 with errno set.
int CreateFreshFile(const std::string& path, unsigned mode = 0666);

// length random letters and digits, for unique file names.
std::string RandomName(size_t length);

}  // namespace archive_io
