// File fingerprints and pass-phrase digests.

#include <cstdio>
#include <cstring>

#include "cancel_flag.h"
#include "crypto_backend.h"
#include "fingerprint_prefix.h"
#include "md5_stream.h"
#include "platform/openfile.h"
#include "vaskorn10/engine_api.h"

namespace {

using vaskorn::kMd5Size;
using vaskorn::Md5Stream;

constexpr int kDone = 0;
constexpr int kCannotOpenFile = -1;
constexpr int kCannotReadFile = kCannotOpenFile;
constexpr int kStopped = -2;
constexpr size_t kReadBlock = 1000;
constexpr size_t kStreamBufferSize = 32 * 1024;

void StartFingerprint(Md5Stream& md5) {
    md5.Update(vaskorn::kFingerprintPrefix, vaskorn::kFingerprintPrefixLength);
}

// Feeds the first `limit` bytes of the file (or all of it when it is shorter). kDone, or
// kCannotReadFile on a read error (a digest of the bytes before it would pass for the
// file's own), or kStopped when the thread's cancel flag was raised.
int FeedFile(Md5Stream& md5, FILE* file, uint64_t limit) {
    uint8_t buffer[kReadBlock];
    uint64_t remaining = limit;
    while (remaining > 0) {
        if (vaskorn::CancelRequested()) return kStopped;
        const size_t want = remaining < kReadBlock ? static_cast<size_t>(remaining) : kReadBlock;
        const size_t got = std::fread(buffer, 1, want, file);
        if (got < want && std::ferror(file)) return kCannotReadFile;
        md5.Update(buffer, got);
        remaining -= got;
        if (got < want) break;
    }
    return kDone;
}

int FingerprintOf(const char* path, uint64_t limit, unsigned char* out) {
    FILE* file = path ? plat::OpenFile(path, "rb") : nullptr;
    if (!file) return kCannotOpenFile;
    // Fewer, larger reads from the system than stdio's default; the digest reads stay
    // 1000-byte blocks.
    char streamBuffer[kStreamBufferSize];
    std::setvbuf(file, streamBuffer, _IOFBF, sizeof streamBuffer);
    Md5Stream md5;
    StartFingerprint(md5);
    const int read = FeedFile(md5, file, limit);
    std::fclose(file);
    if (read != kDone) return read;  // out is left as it was
    md5.Finish(out);
    return kDone;
}

}  // namespace

extern "C" int digestFile(const char* path, unsigned char* out16) {
    return FingerprintOf(path, UINT64_MAX, out16);
}

extern "C" int digestFileWithLen(const char* path, unsigned int length, unsigned char* out16) {
    return FingerprintOf(path, length, out16);
}

extern "C" int digestPWD(const char* passPhrase, unsigned char* keyMaterial32,
                         unsigned char* fingerprint16) {
    const size_t length = std::strlen(passPhrase);

    vaskorn::Md5Of(passPhrase, length, keyMaterial32);
    vaskorn::Md5Of(keyMaterial32, kMd5Size, fingerprint16);

    // MD5 of the bytes in reverse order, reversed piece by piece into a small buffer so
    // the caller's string stays as it is.
    Md5Stream reversed;
    uint8_t piece[64];
    size_t left = length;
    while (left > 0) {
        const size_t take = left < sizeof piece ? left : sizeof piece;
        for (size_t i = 0; i < take; ++i) piece[i] = static_cast<uint8_t>(passPhrase[left - 1 - i]);
        reversed.Update(piece, take);
        left -= take;
    }
    reversed.Finish(keyMaterial32 + kMd5Size);
    vaskorn::WipeSecret(piece, sizeof piece);
    return kDone;
}
