// Where the profile lives on POSIX systems, and how it is replaced.
#include "platform/profile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace plat {

namespace {

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string Profile::PathFor(const std::string& programName) {
    std::string folder;
    const char* config = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    // A relative $XDG_CONFIG_HOME is ignored, as the XDG base directory rules say.
    if (config && config[0] == kFolderSeparator)
        folder = config;
    else if (home && *home)
        folder = std::string(home) + "/.config";
    else
        return std::string();
    return WithTrailingSeparator(folder) + programName + ".ini";
}

bool Profile::Store(const IniSections& sections) const {
    if (path_.empty()) return false;
    const PathParts parts = SplitPath(path_);
    const std::string folder = parts.folder.empty() ? std::string(".") : parts.folder;
    // The configuration folder is private to the user (XDG base directory rules).
    if (!FolderExists(folder) && mkdir(folder.c_str(), 0700) != 0 && !CreateFolderTree(folder))
        return false;
    const std::string temp = CreateUniqueTempFile(folder, "." + parts.name + ".");
    if (temp.empty()) return false;
    const int fd = open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool written = fd >= 0 && WriteAll(fd, FormatIni(sections)) && fsync(fd) == 0;
    if (fd >= 0 && close(fd) != 0) written = false;
    if (!written || !ReplaceFile(temp, path_)) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace plat
