#pragma once
// What makes a file the file it was: device, inode, size and modification time. Taken when
// a file is read for an archive (or an archive is read) and compared before it is
// destroyed (or rewritten), so that a file saved again or swapped under the same name in
// the meantime is recognised as another file.
#include <cstdint>
#include <string>

namespace plat {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch

    bool Known() const { return size >= 0; }
    bool operator==(const FileIdentity& other) const {
        return Known() && other.Known() && device == other.device && inode == other.inode &&
               size == other.size && modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
    // The same file (device and inode), whatever became of its contents since.
    bool SameFileAs(const FileIdentity& other) const {
        return Known() && other.Known() && device == other.device && inode == other.inode;
    }
};

// The identity of what path names, following links (what a reader of the path gets).
// Unknown (size -1) when the path cannot be examined or is not a regular file.
FileIdentity IdentityOfPath(const std::string& path);
// The identity of an open descriptor's file; unknown when it is not a regular file.
FileIdentity IdentityOfDescriptor(int fd);

}  // namespace plat
