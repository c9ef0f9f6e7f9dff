// Cutting paths at their folder separators: the same on every system, given the
// system's separators.
#include "platform/paths.h"

namespace plat {

bool IsAbsolutePath(const std::string& path) {
#ifdef _WIN32
    // A drive letter, colon and separator ("C:\x") or two leading separators (\\server\share)
    // count; "C:x" depends on the drive's current folder and is not absolute.
    return (path.size() > 2 && path[1] == ':' && IsFolderSeparator(path[2])) ||
           (path.size() > 1 && IsFolderSeparator(path[0]) && IsFolderSeparator(path[1]));
#else
    // Elsewhere only a leading separator makes a path absolute.
    return !path.empty() && path[0] == kFolderSeparator;
#endif
}

std::string WithTrailingSeparator(const std::string& folder) {
    if (!folder.empty() && IsFolderSeparator(folder.back())) return folder;
    return folder + kFolderSeparator;
}

PathParts SplitPath(const std::string& path) {
    const auto slash = LastFolderSeparator(path);
    // The folder part keeps its trailing separator, so "a/b/c" splits into "a/b/" and "c"; with no
    // separator the folder is empty.
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string FileNameOf(const std::string& path) { return SplitPath(path).name; }

std::string FolderOf(const std::string& path) { return SplitPath(path).folder; }

}  // namespace plat
