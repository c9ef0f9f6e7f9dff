#include "cli_paths.h"

#include <unistd.h>

#include <vector>

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return path;
    return std::string(buffer) + (buffer[1] ? "/" : "") + path;
}

std::string NormalizedAbsolutePath(const std::string& path) {
    const std::string full = AbsolutePath(path);
    // Lexically: no empty, "." or ".." components, no trailing separator (symbolic links
    // are left alone, so a folder keeps the name it was given).
    std::vector<std::string> parts;
    size_t start = 1;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const auto& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}
