/*
 * Opens the program's own file once, checks that it is the expected file, and keeps the descriptor
 * for every later read until the destructor or the next Open closes it. CheckFingerprint hashes a
 * fixed prefix and all bytes but the last 16 with MD5 and compares the result with those 16.
 * ReadBytes reads other ranges through the same descriptor. Open must succeed first, or both reads
 * fail.
 */
#include "stub/ownfilecheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fingerprint_prefix.h"
#include "md5_stream.h"

namespace {

constexpr size_t FINGERPRINT_SIZE = 16;
constexpr size_t CHUNK = 1 << 16;

// Reads exactly size bytes at offset; false on a short read or an error.
bool ReadAt(int fd, uint64_t offset, void* into, size_t size) {
    char* next = static_cast<char*>(into);
    // pread takes an explicit offset, so the loop advances offset itself and never moves the
    // descriptor's file position.
    while (size > 0) {
        const ssize_t got = pread(fd, next, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended before size bytes were read.
        if (got <= 0) return false;
        next += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

COwnFile::~COwnFile() {
    if (fd_ >= 0) close(fd_);
}

bool COwnFile::Open(const std::string& path, const plat::FileIdentity& identity) {
    if (fd_ >= 0) close(fd_);
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The identity is taken from the opened descriptor, so a path that now names another file is
    // refused.
    if (fd_ >= 0 && plat::IdentityOfDescriptor(fd_) == identity) return true;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return false;
}

FingerprintCheck COwnFile::CheckFingerprint() const {
    struct stat status {};
    if (fd_ < 0 || fstat(fd_, &status) != 0) return FingerprintCheck::Unreadable;
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    if (size <= FINGERPRINT_SIZE) return FingerprintCheck::TooShort;
    // A 1000-byte file hashes bytes 0 to 983 and compares the result with bytes 984 to 999.
    const uint64_t covered = size - FINGERPRINT_SIZE;
    vaskorn::Md5Stream md5;
    md5.Update(vaskorn::kFingerprintPrefix, vaskorn::kFingerprintPrefixLength);
    std::vector<unsigned char> chunk(CHUNK);
    for (uint64_t done = 0; done < covered;) {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(CHUNK, covered - done));
        if (!ReadAt(fd_, done, chunk.data(), take)) return FingerprintCheck::Unreadable;
        md5.Update(chunk.data(), take);
        done += take;
    }
    uint8_t computed[vaskorn::kMd5Size];
    md5.Finish(computed);
    uint8_t stored[FINGERPRINT_SIZE];
    if (!ReadAt(fd_, covered, stored, sizeof stored)) return FingerprintCheck::Unreadable;
    return std::memcmp(computed, stored, sizeof stored) == 0 ? FingerprintCheck::Intact : FingerprintCheck::Changed;
}

bool COwnFile::ReadBytes(uint32_t offset, uint32_t size, std::vector<unsigned char>& bytes) const {
    // Zero-filled first, so bytes holds size bytes even when the read fails.
    bytes.assign(size, 0);
    return fd_ >= 0 && ReadAt(fd_, offset, bytes.data(), size);
}
