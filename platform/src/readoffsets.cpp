/*
 * Finds the largest read position that any open descriptor of this process has on one file, named
 * by device and inode, by listing /proc/self/fd. For each descriptor it checks the file's identity
 * by path, reads its position and access mode from /proc/self/fdinfo, then checks the identity
 * again. Write-only descriptors and entries whose state cannot be read are skipped. Returns -1
 * when nothing qualifies or the folder cannot be opened.
 */
#include "platform/readoffsets.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fileidentity.h"

namespace plat {

namespace {

// Offset -1 means no usable position was found; readable is false for write-only descriptors.
struct DescriptorState {
    int64_t offset = -1;
    bool readable = false;
};

// The "pos:" and "flags:" lines of /proc/self/fdinfo/<fd>; offset -1 when unreadable.
DescriptorState ReadDescriptorState(const char* fd) {
    DescriptorState state;
    const std::string path = std::string("/proc/self/fdinfo/") + fd;
    const int info = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (info < 0) return state;
    char text[1024];
    size_t length = 0;
    // Reads at most 1023 bytes, keeping one byte for the terminating NUL; fdinfo text beyond that
    // is not seen.
    while (length < sizeof text - 1) {
        const ssize_t n = read(info, text + length, sizeof text - 1 - length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        length += static_cast<size_t>(n);
    }
    close(info);
    text[length] = '\0';

    bool sawFlags = false;
    for (const char* line = text; *line;) {
        if (std::strncmp(line, "pos:", 4) == 0) {
            char* end = nullptr;
            const long long value = std::strtoll(line + 4, &end, 10);
            // A number that does not parse or is negative leaves the offset at -1.
            if (end != line + 4 && value >= 0) state.offset = value;
        } else if (std::strncmp(line, "flags:", 6) == 0) {
            char* end = nullptr;
            // The flags are printed in octal, hence base 8; only the access mode bits decide
            // readability.
            const unsigned long flags = std::strtoul(line + 6, &end, 8);
            sawFlags = end != line + 6;
            state.readable = sawFlags && (flags & O_ACCMODE) != O_WRONLY;
        }
        const char* next = std::strchr(line, '\n');
        if (!next) break;
        line = next + 1;
    }
    // Without a parsed flags line the access mode is unknown, so the offset is discarded.
    if (!sawFlags) state.offset = -1;
    return state;
}

bool IsFile(const FileIdentity& identity, uint64_t device, uint64_t inode) {
    return identity.Known() && identity.device == device && identity.inode == inode;
}

}  // namespace

// Descriptors are looked at through /proc by path, never used (they
// belong to other threads). A descriptor number closed and reused for another file while
// it is looked at fails the second identity check and is passed over.
int64_t LargestReadOffset(uint64_t device, uint64_t inode) {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    const int own = dirfd(folder);
    int64_t largest = -1;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        // Skips names that are not plain numbers, such as "." and "..", and the descriptor the
        // listing itself holds.
        if (end == entry->d_name || *end != '\0' || number < 0 || number == own) continue;
        const std::string opened = std::string("/proc/self/fd/") + entry->d_name;
        if (!IsFile(IdentityOfPath(opened), device, inode)) continue;
        const DescriptorState state = ReadDescriptorState(entry->d_name);
        if (state.offset < 0 || !state.readable) continue;
        if (!IsFile(IdentityOfPath(opened), device, inode)) continue;
        largest = std::max(largest, state.offset);
    }
    closedir(folder);
    return largest;
}

}  // namespace plat
