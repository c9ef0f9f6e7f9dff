/*
 * Turns a dropped text/uri-list into local paths. Each line is split out and trimmed, then skipped
 * if it is a comment, taken as it is if already absolute, and otherwise passed through
 * PathOfFileUri and PercentDecode. A line that fails either step is left out without notice.
 */
#include "droppedfiles.h"

#include <cctype>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only text is lowercased before comparing, so prefix must already be lowercase; "FILE:" matches
// "file:".
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The path of a file URI: "file:///p", "file://localhost/p" or "file:/p"; "" for others.
std::string PathOfFileUri(const std::string& uri) {
    if (!StartsWithNoCase(uri, "file:")) return std::string();
    std::string rest = uri.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        rest.erase(0, 2);
        const size_t slash = rest.find('/');
        if (slash == std::string::npos) return std::string();
        const std::string host = rest.substr(0, slash);
        // Another machine's file is not ours to open.
        if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost")))
            return std::string();
        rest.erase(0, slash);
    }
    // Without "//", the rest is taken as the path itself, as in "file:/tmp/a". A rest that does
    // not start with "/", such as "file:a", gives "".
    return rest.empty() || rest[0] != '/' ? std::string() : rest;
}

}  // namespace

bool PercentDecode(const std::string& text, std::string& decoded) {
    decoded.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // i + 2 < size ensures both digits exist. In "a%41", i is 1 and 3 < 4, so it decodes to
        // 'A', while a trailing "%4" is copied literally.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            const char byte = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // A decoded NUL cannot be part of a path, so the whole line is rejected rather than
            // cut short.
            if (byte == '\0') return false;
            decoded += byte;
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return true;
}

std::vector<std::string> DecodeUriList(const std::string& uriList) {
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < uriList.size()) {
        size_t end = uriList.find('\n', start);
        if (end == std::string::npos) end = uriList.size();
        std::string line = uriList.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // An absolute path is kept without percent decoding.
        if (line[0] == '/') {
            paths.push_back(line);
            continue;
        }
        std::string decoded;
        const std::string encoded = PathOfFileUri(line);
        // A non-file URI, a remote host or a decoded NUL each leave the line out.
        if (!encoded.empty() && PercentDecode(encoded, decoded)) paths.push_back(decoded);
    }
    return paths;
}
