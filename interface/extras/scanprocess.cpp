/*
 * Resolves the scanner's name to an executable path. A name containing a slash is checked as
 * given. Otherwise the program folder is tried first, then each absolute $PATH entry in order.
 * Each candidate must be a regular file this process may execute, and the first one that passes is
 * returned.
 */
#include "extras/scanprocess.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgram(const std::string& name, const std::string& programFolder) {
    if (name.empty()) return std::string();
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    if (!programFolder.empty()) {
        const std::string beside = plat::WithTrailingSeparator(programFolder) + name;
        if (IsExecutableFile(beside)) return beside;
    }
    const char* path = getenv("PATH");
    if (!path) return std::string();
    const std::string folders(path);
    size_t start = 0;
    // The <= lets an empty entry after a trailing colon be seen, and start skips past each colon
    // until it runs beyond the string. Example: PATH "/bin:" yields "/bin", then an empty entry,
    // which is skipped.
    while (start <= folders.size()) {
        auto end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // Empty and relative entries would mean the current folder.
        if (folder.empty() || folder[0] != '/') continue;
        const std::string candidate = plat::WithTrailingSeparator(folder) + name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return std::string();
}
