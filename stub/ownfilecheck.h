#pragma once
// The self-decryptor's own reading of its file: the file fingerprint computed with the
// stub's own MD5 (nothing carried in the file runs before the file is known intact), and
// the two libraries' bytes read through the same descriptor.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fileidentity.h"

enum class FingerprintCheck {
    Intact,
    TooShort,    // 16 bytes or less: no fingerprint to compare
    Changed,     // the stored fingerprint differs from the computed one
    Unreadable,  // the file could not be opened or read to its end
};

class COwnFile {
public:
    COwnFile() = default;
    ~COwnFile();
    COwnFile(const COwnFile&) = delete;
    COwnFile& operator=(const COwnFile&) = delete;

    // Opens the file; false when it cannot be opened or is not the file identity names.
    bool Open(const std::string& path, const plat::FileIdentity& identity);
    // MD5 of the fingerprint prefix and every byte before the last 16, against those 16.
    FingerprintCheck CheckFingerprint() const;
    // size bytes at offset; false when they cannot all be read.
    bool ReadBytes(uint32_t offset, uint32_t size, std::vector<unsigned char>& bytes) const;

private:
    int fd_ = -1;
};
