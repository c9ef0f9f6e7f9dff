#pragma once
// One entry of an archive: its stored name, where its bytes come from and where they lie.
#include <cstdint>
#include <string>

constexpr uint32_t FLAG_DES = 0x01;
constexpr uint32_t FLAG_DESX = 0x02;
constexpr uint32_t FLAG_2DES = 0x04;
constexpr uint32_t FLAG_3DES = 0x08;
constexpr uint32_t FLAG_COMPRESSED = 0x10;
constexpr uint32_t FLAG_DELETE_ORIGINAL = 0x20;
constexpr uint32_t FLAG_ALGORITHMS = FLAG_DES | FLAG_DESX | FLAG_2DES | FLAG_3DES;

struct PayloadEntry {
    std::string name;        // as stored: optional "\folder\sub\" part, file name, ".gz", ".~en"
    std::string sourcePath;  // working file supplying the stored bytes (writing side only)
    uint32_t storedSize = 0;
    uint32_t dataOffset = 0;
    uint32_t flags = 0;
    uint32_t recordPosition = 0;  // absolute position of the directory record (reading side)
};
