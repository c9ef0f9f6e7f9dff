/*
 * Gets a descriptor in one of four ways and then writes through it: a fresh temporary beside the
 * final name (mkostemp, or open with O_EXCL and mode 0666 so the umask applies), or the regular
 * file already at the final name (InPlace empties it, Overwrite records its length in oldLength_).
 * Write appends and counts written_. CommitAsCreated cuts leftover old bytes, closes, and renames
 * a temporary over the final name. The destructor's Discard closes any open descriptor but unlinks
 * only a temporary, so a file opened in place outlives an uncommitted object.
 */
#include "staged_output.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

#include "file_io.h"
#include "platform/paths.h"

namespace compression {

using plat::FolderOf;

StagedOutput::StagedOutput(std::string finalPath) : finalPath_(std::move(finalPath)) {
    // mkstemp keeps the descriptor: the file is never reopened by name.
    std::string pattern = FolderOf(finalPath_) + "vasXXXXXX";
    // mkostemp rewrites the Xs in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    // tempPath_ is set only on success, so Discard never unlinks a name this object did not
    // create.
    if (fd_ >= 0) tempPath_ = name.data();
}

StagedOutput::StagedOutput(std::string finalPath, NewFileMode) : finalPath_(std::move(finalPath)) {
    // As mkstemp does, but the system gives the file the mode any new file gets there.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string folder = FolderOf(finalPath_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        unsigned char random[6];
        if (getentropy(random, sizeof random) != 0) return;
        std::string name = folder + "vas";
        // Each byte picks a letter by its remainder: 200 % 62 = 14, 'o'.
        for (const unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
        // O_EXCL turns a name clash into EEXIST rather than opening the existing file; O_NOFOLLOW
        // refuses a link there.
        fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) tempPath_ = name;
        else if (errno != EEXIST) return;
    }
}

StagedOutput::StagedOutput(std::string finalPath, InPlace) : finalPath_(std::move(finalPath)) { OpenExisting(true); }

StagedOutput::StagedOutput(std::string finalPath, Overwrite) : finalPath_(std::move(finalPath)) {
    OpenExisting(false);
}

void StagedOutput::OpenExisting(bool cut) {
    // O_NONBLOCK keeps open from blocking on a FIFO before fstat rejects it.
    const int fd = open(finalPath_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (cut && st.st_size > 0 && ftruncate(fd, 0) != 0)) {
        close(fd);
        return;
    }
    fd_ = fd;
    mode_ = static_cast<int>(st.st_mode & 07777);
    // Overwrite over 10000 old bytes then 4000 written: commit cuts to 4000; 12000 written: no
    // cut.
    oldLength_ = cut ? 0 : static_cast<long long>(st.st_size);
}

StagedOutput::~StagedOutput() { Discard(); }

bool StagedOutput::Write(const unsigned char* data, size_t size) {
    if (fd_ < 0 || !WriteAll(fd_, data, size)) return false;
    written_ += static_cast<long long>(size);
    return true;
}

bool StagedOutput::Commit(mode_t mode) {
    if (fd_ < 0) return false;
    // mode_ is -1 for a temporary, so it always gets fchmod.
    if (mode_ != static_cast<int>(mode) && fchmod(fd_, mode) != 0) return false;
    return CommitAsCreated();
}

bool StagedOutput::CommitAsCreated() {
    if (fd_ < 0) return false;
    if (oldLength_ > written_ && ftruncate(fd_, static_cast<off_t>(written_)) != 0) return false;
    // fd_ becomes -1 before close, so Discard never closes it again; a failed rename still leaves
    // tempPath_ for Discard to unlink.
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0) return false;
    if (tempPath_.empty()) return true;  // written in place
    if (rename(tempPath_.c_str(), finalPath_.c_str()) != 0) return false;
    tempPath_.clear();
    return true;
}

void StagedOutput::Discard() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

}  // namespace compression
