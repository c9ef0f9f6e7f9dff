#pragma once
// The loop both systems' WriteAt and WriteAll share: write(bytes, size, done) writes from
// bytes, done bytes into the whole, and returns how many it wrote, or less than 0 with
// errno. A write of nothing fails with EIO.
#include <errno.h>

#include <cstddef>
#include <cstdint>

namespace plat {

template <typename Write>
bool WriteInFull(const void* buffer, size_t size, Write write) {
    const char* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (size > 0) {
        const int64_t written = write(bytes, size, done);
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
        done += written;
    }
    return true;
}

}  // namespace plat
