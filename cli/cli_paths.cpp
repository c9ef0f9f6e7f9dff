/*
 * Makes command-line paths absolute by putting the current folder in front, and returns a relative
 * path unchanged if the current folder cannot be found. NormalizedAbsolutePath then cleans the
 * result lexically. It keeps the root that RootLength measures and splits the rest at any
 * separator the platform accepts. Empty and "." components are dropped, and ".." removes the
 * previous component but never the root. The parts are then joined with the platform separator.
 */
#include "cli_paths.h"

#include <vector>

#include "platform/fileio.h"
#include "platform/paths.h"

namespace {

// Length of the part no ".." may climb above: "/" (Windows: "C:\" or "\\server\share\").
size_t RootLength(const std::string& full) {
#ifdef _WIN32
    if (full.size() > 2 && full[1] == ':' && plat::IsFolderSeparator(full[2])) return 3;
    if (full.size() > 1 && plat::IsFolderSeparator(full[0]) && plat::IsFolderSeparator(full[1])) {
        // For \\srv\share\x, counting starts after the leading pair and stops just past the second
        // separator, at index 12. That makes the root \\srv\share\.
        size_t separators = 0, at = 2;
        for (; at < full.size() && separators < 2; ++at)
            if (plat::IsFolderSeparator(full[at])) ++separators;
        return at;
    }
    return 0;
#else
    return !full.empty() && full[0] == '/' ? 1 : 0;
#endif
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
    if (plat::IsAbsolutePath(path)) return path;
    const std::string here = plat::CurrentFolder();
    if (here.empty()) return path;
    return plat::WithTrailingSeparator(here) + path;
}

std::string NormalizedAbsolutePath(const std::string& path) {
    const std::string full = AbsolutePath(path);
    // Lexically: no empty, "." or ".." components, no trailing separator (symbolic links
    // are left alone, so a folder keeps the name it was given).
    const size_t rootLength = RootLength(full);
    std::string root = full.substr(0, rootLength);
    if (!root.empty() && plat::IsFolderSeparator(root.back())) root.back() = plat::kFolderSeparator;
    std::vector<std::string> parts;
    size_t start = rootLength;
    // The <= also takes the text after the last separator, and a trailing separator yields only an
    // empty part: "/a/b/" keeps a and b.
    while (start <= full.size()) {
        size_t end = start;
        while (end < full.size() && !plat::IsFolderSeparator(full[end])) ++end;
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result = root;
    for (size_t i = 0; i < parts.size(); ++i) result += (i ? std::string(1, plat::kFolderSeparator) : "") + parts[i];
    // The result is empty only when there is neither a root nor any part left.
    return result.empty() ? std::string(1, plat::kFolderSeparator) : result;
}
