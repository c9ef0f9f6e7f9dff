/*
 * Gives the archive code stdio streams and raw descriptors to work with. StdioFile owns a FILE*
 * and a malloc'd stream buffer, and Close releases both together. Free functions read and write
 * exact byte counts and little-endian 32-bit values, and the copy helpers move a fixed number of
 * bytes between streams or into a descriptor, checking a shared stop flag between pieces. New
 * files are created exclusively, either under a random name beside a target or at a fixed path
 * after removing whatever is there. WriteDirectoryAndTrailer writes everything that follows the
 * entry data except the file fingerprint.
 */
#include "archive/selfextractor_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "archive/selfextractor.h"
#include "platform/fileio.h"
#include "platform/openfile.h"
#include "platform/paths.h"

namespace archive_io {

StdioFile::~StdioFile() { Close(); }

// setvbuf only works before any I/O on the stream, so Open and AdoptDescriptor call this right
// after opening. If malloc or setvbuf fails, the stream keeps its default buffering and buffer_
// stays null.
void StdioFile::GiveBuffer(size_t size) {
    if (size == 0) {
        setvbuf(file_, nullptr, _IONBF, 0);
        return;
    }
    buffer_ = static_cast<char*>(std::malloc(size));
    if (buffer_ && setvbuf(file_, buffer_, _IOFBF, size) != 0) {
        std::free(buffer_);
        buffer_ = nullptr;
    }
}

// Closing first means a reused object releases its previous stream and buffer before file_ is
// replaced.
bool StdioFile::Open(const std::string& path, const char* mode, size_t bufferSize) {
    Close();
    file_ = plat::OpenFile(path.c_str(), mode);
    if (!file_) return false;
    GiveBuffer(bufferSize);
    return true;
}

bool StdioFile::AdoptDescriptor(int fd, const char* mode) {
    Close();
    // A negative descriptor, such as the -1 from a failed CreateFileBeside, is refused here, so
    // callers can pass a create result straight in.
    if (fd < 0) return false;
    file_ = fdopen(fd, mode);
    // The descriptor is closed on this path too, so the caller never closes it, whatever the
    // outcome.
    if (!file_) {
        ::close(fd);
        return false;
    }
    GiveBuffer(STREAM_BUFFER_SIZE);
    return true;
}

bool StdioFile::Close() {
    bool ok = true;
    if (file_) {
        ok = fclose(file_) == 0;
        file_ = nullptr;
    }
    // The buffer is freed only after fclose, because the stream flushes through it until it is
    // closed.
    std::free(buffer_);
    buffer_ = nullptr;
    return ok;
}

int64_t StreamLength(FILE* file) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t CurrentPosition(FILE* file) { return static_cast<int64_t>(ftello(file)); }

bool SeekTo(FILE* file, int64_t position) {
    // Negative positions are refused before the cast to off_t.
    return position >= 0 && fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool ReadExact(FILE* file, void* into, size_t length) {
    // A short count covers both end of file and a read error; callers tell them apart with ferror.
    return fread(into, 1, length, file) == length;
}

bool WriteAll(FILE* file, const void* from, size_t length) {
    return fwrite(from, 1, length, file) == length;
}

bool WriteLe32(FILE* file, uint32_t value) {
    // Least significant byte first: 0x12345678 is written as 78 56 34 12.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return WriteAll(file, bytes, sizeof bytes);
}

uint32_t Le32At(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

namespace {

// Copies exactly `length` bytes from `from` through `buffer`, handing each piece to `write`.
template <typename Write>
bool CopyThrough(FILE* from, uint64_t length, char* buffer, size_t bufferSize, const std::atomic<int>* stop,
                 Write write) {
    while (length > 0) {
        // The flag is checked before each piece, so a stop can leave up to one piece already
        // written. ECANCELED lets callers that capture errno report the cancellation.
        if (stop && stop->load(std::memory_order_relaxed) != 0) {
            errno = ECANCELED;
            return false;
        }
        // With length 2500 and bufferSize 1000, the pieces are 1000, 1000 and 500.
        const size_t want = length < bufferSize ? static_cast<size_t>(length) : bufferSize;
        if (fread(buffer, 1, want, from) != want) return false;  // ended early or failed
        if (!write(buffer, want)) return false;
        length -= want;
    }
    return true;
}

}  // namespace

bool CopyBytes(FILE* from, FILE* to, uint64_t length, const std::atomic<int>* stop) {
    char buffer[COPY_BUFFER_SIZE];
    return CopyThrough(from, length, buffer, sizeof buffer, stop,
                       [to](const char* bytes, size_t size) { return WriteAll(to, bytes, size); });
}

bool CopyBytesToDescriptor(FILE* from, int to, uint64_t length, const std::atomic<int>* stop, uint8_t lastBytes[4]) {
    constexpr uint64_t kPiece = 128 * 1024;
    // A 10-byte entry gets a 10-byte buffer and a single write. Length 0 gives an empty buffer and
    // no loop.
    std::vector<char> buffer(static_cast<size_t>(length < kPiece ? length : kPiece));
    uint8_t last[4] = {};
    const bool copied = CopyThrough(from, length, buffer.data(), buffer.size(), stop,
                                    [to, &last](const char* bytes, size_t size) {
                                        // This keeps a sliding window of the last four bytes. If
                                        // last holds a b c d and the piece is e f, keep is 2, the
                                        // memmove leaves c d, and the memcpy makes it c d e f.
                                        const size_t keep = size < sizeof last ? size : sizeof last;
                                        std::memmove(last, last + keep, sizeof last - keep);
                                        std::memcpy(last + sizeof last - keep, bytes + size - keep, keep);
                                        return plat::WriteAll(to, bytes, size);
                                    });
    // lastBytes is filled whether or not the copy succeeded.
    if (lastBytes) std::memcpy(lastBytes, last, sizeof last);
    return copied;
}

std::string RandomName(size_t length) {
    static std::atomic<uint64_t> counter{0};
    static const uint64_t seed = [] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device() ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }();
    // Each call seeds its own generator from the process-wide seed, a counter that changes on
    // every call, and the process id, so successive calls and separate processes start from
    // different inputs.
    std::mt19937_64 mix(seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^
                        static_cast<uint64_t>(getpid()));
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name(length, 'x');
    // sizeof alphabet - 1 leaves out the terminating NUL, giving 62 characters.
    for (char& c : name) c = alphabet[mix() % (sizeof alphabet - 1)];
    return name;
}

int CreateFileBeside(const std::string& targetPath, mode_t mode, std::string* createdPath) {
    const auto slash = plat::LastFolderSeparator(targetPath);
    // The folder keeps its trailing separator so it can be joined directly. A bare file name gives
    // an empty folder, meaning the current directory.
    const std::string folder = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? targetPath : targetPath.substr(slash + 1);
    if (base.size() > 64) base.resize(64);  // keep the temporary name within NAME_MAX
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For example, /data/report.txt gives /data/.report.txt.<8 random characters>.part.
        const std::string candidate = folder + "." + base + "." + RandomName(8) + ".part";
        const int fd = plat::CreateNewFile(candidate, mode);
        if (fd >= 0) {
            *createdPath = candidate;
            return fd;
        }
        // Only a name collision is retried. Any other error returns at once with the create's
        // errno.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

int CreateFreshFile(const std::string& path, unsigned mode) {
    int fd = plat::CreateNewFile(path, mode);
    if (fd < 0 && errno == EEXIST) {
        // ENOENT means the file vanished between the two calls, so creation is still tried. A
        // second failure returns -1 with that call's errno.
        if (!plat::RemoveFile(path.c_str()) && errno != ENOENT) return -1;
        fd = plat::CreateNewFile(path, mode);
    }
    return fd;
}

bool WriteDirectoryAndTrailer(FILE* out, const PayloadEntry* entries, int count,
                              const uint8_t* passPhraseFingerprint, const uint8_t* wrappedSessionKey) {
    for (int i = 0; i < count; ++i) {
        const PayloadEntry& entry = entries[i];
        // Within each record the name length follows the name because ReadDirectory walks
        // backwards from the end: it reads flags, then the name length, then the name, the size
        // and the offset.
        if (!WriteLe32(out, entry.dataOffset) || !WriteLe32(out, entry.storedSize) ||
            !WriteAll(out, entry.name.data(), entry.name.size()) ||
            !WriteLe32(out, static_cast<uint32_t>(entry.name.size())) || !WriteLe32(out, entry.flags))
            return false;
    }
    return WriteLe32(out, static_cast<uint32_t>(count)) &&
           WriteAll(out, passPhraseFingerprint, FINGERPRINT_LENGTH) &&
           WriteAll(out, wrappedSessionKey, WRAPPED_KEY_LENGTH) && WriteAll(out, ARCHIVE_MAGIC, MAGIC_LENGTH);
}

}  // namespace archive_io
