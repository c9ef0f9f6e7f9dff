/*
 * Builds a FileIdentity (device, inode, size, modification time in nanoseconds) from stat of a
 * path, which follows links, or fstat of a descriptor. A failed call or anything but a regular
 * file yields a default FileIdentity.
 */
#include "platform/fileidentity.h"

#include <sys/stat.h>

namespace plat {
namespace {

FileIdentity IdentityOf(const struct stat& st) {
    FileIdentity identity;
    if (!S_ISREG(st.st_mode)) return identity;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.inode = static_cast<uint64_t>(st.st_ino);
    identity.size = static_cast<int64_t>(st.st_size);
    // Seconds times 1e9 plus nanoseconds: 2 s and 5 ns give 2000000005.
    identity.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return identity;
}

}  // namespace

FileIdentity IdentityOfPath(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return FileIdentity();
    return IdentityOf(st);
}

FileIdentity IdentityOfDescriptor(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return FileIdentity();
    return IdentityOf(st);
}

}  // namespace plat
