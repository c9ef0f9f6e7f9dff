#pragma once
// Archives laid out byte by byte in the tests, independent of the writer under test,
// and small file helpers for the archive tests.
#include <cstdint>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "test_files.h"

using Bytes = std::vector<uint8_t>;

inline void PutLe32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}
inline void PutText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

struct CraftedEntry {
    std::string name;
    std::string data;
    uint32_t flags = 0;
};

// Knobs to make a crafted archive lie about itself.
struct CraftedLies {
    bool overrideCount = false;
    uint32_t count = 0;
    // Record of this entry (index) gets the values below instead of the true ones.
    int lyingEntry = -1;
    bool overrideOffset = false;
    uint32_t offset = 0;
    bool overrideSize = false;
    uint32_t size = 0;
    bool overrideNameLength = false;
    uint32_t nameLength = 0;
};

// prefix (a stand-in stub or nothing), entry data, directory, trailer, a 16-byte fingerprint.
inline Bytes CraftArchive(const std::vector<CraftedEntry>& entries, const CraftedLies& lies = {},
                          const Bytes& prefix = {}) {
    Bytes out = prefix;
    std::vector<uint32_t> offsets;
    for (const CraftedEntry& entry : entries) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        PutText(out, entry.data);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool lying = lies.lyingEntry == static_cast<int>(i);
        PutLe32(out, lying && lies.overrideOffset ? lies.offset : offsets[i]);
        PutLe32(out, lying && lies.overrideSize ? lies.size : static_cast<uint32_t>(entries[i].data.size()));
        PutText(out, entries[i].name);
        PutLe32(out, lying && lies.overrideNameLength ? lies.nameLength
                                                      : static_cast<uint32_t>(entries[i].name.size()));
        PutLe32(out, entries[i].flags);
    }
    PutLe32(out, lies.overrideCount ? lies.count : static_cast<uint32_t>(entries.size()));
    for (int i = 0; i < 16; ++i) out.push_back(static_cast<uint8_t>(0xA0 + i));  // pass-phrase fingerprint
    for (int i = 0; i < 32; ++i) out.push_back(static_cast<uint8_t>(0xC0 + i));  // wrapped session key
    PutText(out, "KOVtar0100");
    for (int i = 0; i < 16; ++i) out.push_back(static_cast<uint8_t>(0xF0 + i));  // file fingerprint
    return out;
}

// Every path below root (relative, '/'-separated, folders ending in '/'), each file with
// its contents in full after a space, sorted.
std::vector<std::string> TreeWithContents(const std::string& root);

// Makes every write of this process past `bytes` fail (EFBIG) for a scope, so that an
// output fails half-way through a copy.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long previousSoft_;
    void (*previousHandler_)(int);
};
