#pragma once
// An archive held open for one reading: every read of an opening or an extraction goes to
// the file that was at the name when it began, even when another program renames a new
// archive over that name meanwhile (readers take no lock).
#include <string>

#include "platform/fileidentity.h"

class PinnedArchive {
public:
    explicit PinnedArchive(const std::string& path);
    ~PinnedArchive();
    PinnedArchive(const PinnedArchive&) = delete;
    PinnedArchive& operator=(const PinnedArchive&) = delete;

    bool Opened() const { return fd_ >= 0; }
    int Error() const { return error_; }  // errno of a failed open
    // A name that reaches the open file itself ("/proc/self/fd/N"); the archive's own
    // path where the system offers no such name (on Windows the pin keeps it on the file).
    const std::string& Path() const { return readPath_; }
    plat::FileIdentity Identity() const;

private:
    int fd_ = -1;
    int error_ = 0;
    std::string readPath_;
};
