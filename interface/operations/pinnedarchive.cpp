#include "operations/pinnedarchive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

PinnedArchive::PinnedArchive(const std::string& path) : readPath_(path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    const std::string pinned = "/proc/self/fd/" + std::to_string(fd_);
    if (access(pinned.c_str(), R_OK) == 0) readPath_ = pinned;
}

PinnedArchive::~PinnedArchive() {
    if (fd_ >= 0) close(fd_);
}

plat::FileIdentity PinnedArchive::Identity() const {
    return fd_ >= 0 ? plat::IdentityOfDescriptor(fd_) : plat::FileIdentity();
}
