/*
 * Holds the archive's descriptor from construction to destruction; Path names the opened file, and
 * Identity is unknown when the open failed.
 */
#include "operations/pinnedarchive.h"

#include <cerrno>

#include "platform/fileio.h"

PinnedArchive::PinnedArchive(const std::string& path) : readPath_(path) {
    fd_ = plat::OpenPinned(path);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    readPath_ = plat::PinnedPath(fd_, path);
}

PinnedArchive::~PinnedArchive() {
    if (fd_ >= 0) plat::CloseFile(fd_);
}

plat::FileIdentity PinnedArchive::Identity() const {
    return fd_ >= 0 ? plat::IdentityOfDescriptor(fd_) : plat::FileIdentity();
}
