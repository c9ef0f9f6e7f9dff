#include "archive/entryname.h"

#include <vector>

#include "archive/sefileinfo.h"

namespace {

constexpr char kEntrySeparator = '\\';

std::vector<std::string> SplitAtBackslashes(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto next = text.find(kEntrySeparator, start);
        if (next == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, next - start));
        start = next + 1;
    }
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A component that can name something other than a child of its folder: empty, made of
// dots and spaces only ("." and ".."; Windows also trims "... " to ".."), or starting
// with a drive letter ("C:", "c:x").
bool IsSafeComponent(const std::string& component) {
    if (component.empty()) return false;
    if (component.find_first_not_of(". ") == std::string::npos) return false;
    if (component.size() >= 2 && IsAsciiLetter(component[0]) && component[1] == ':') return false;
    return true;
}

}  // namespace

bool IsSafeEntryName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;  // NUL and the other control characters
        if (c == '/') return false;                     // a folder separator on this system
    }
    // A leading backslash opens a folder part: "\docs\2000\" must name at least one
    // folder before the file name, so "\x" and "\\server\x" are refused below.
    const bool hasFolderPart = name.front() == kEntrySeparator;
    const std::vector<std::string> components =
        SplitAtBackslashes(hasFolderPart ? name.substr(1) : name);
    if (hasFolderPart && components.size() < 2) return false;
    for (const std::string& component : components) {
        if (!IsSafeComponent(component)) return false;
    }
    return true;
}

bool IsStorableName(const std::string& folderPart, const std::string& fileName) {
    return fileName.find(kEntrySeparator) == std::string::npos && IsSafeEntryName(folderPart + fileName);
}

bool IsStorableFolderName(const std::string& folderName) {
    return folderName.find(kEntrySeparator) == std::string::npos && IsSafeEntryName(folderName + "\\x");
}

EntryNameParts SplitEntryName(const std::string& name) {
    const auto last = name.rfind(kEntrySeparator);
    if (last == std::string::npos) return {std::string(), name};
    return {name.substr(0, last + 1), name.substr(last + 1)};
}

std::string FolderPartToRelativePath(const std::string& folderPart) {
    std::string relative;
    for (const std::string& component : SplitAtBackslashes(folderPart)) {
        if (component.empty()) continue;
        relative += component;
        relative += '/';
    }
    return relative;
}

std::string DisplayName(const std::string& name, uint32_t flags) {
    std::string shown = SplitEntryName(name).fileName;
    auto dropSuffix = [&shown](size_t length) {
        shown.resize(shown.size() > length ? shown.size() - length : 0);
    };
    if (flags & FLAG_ALGORITHMS) dropSuffix(4);   // ".~en"
    if (flags & FLAG_COMPRESSED) dropSuffix(3);   // ".gz"
    return shown;
}

std::string DisplayFolder(const std::string& name) {
    std::string folder = SplitEntryName(name).folderPart;
    if (!folder.empty() && folder.back() == kEntrySeparator) folder.pop_back();
    if (!folder.empty() && folder.front() == kEntrySeparator) folder.erase(0, 1);
    return folder;
}

std::string NameWithoutSuffixes(const std::string& name, uint32_t flags) {
    size_t cut = 0;
    if (flags & FLAG_COMPRESSED) cut += sizeof(COMPRESSED_SUFFIX) - 1;
    if (flags & FLAG_ALGORITHMS) cut += sizeof(ENCRYPTED_SUFFIX) - 1;
    return name.substr(0, name.size() > cut ? name.size() - cut : 0);
}

int DecryptionCodeOf(uint32_t flags) {
    if (flags & FLAG_DES) return 2;
    if (flags & FLAG_3DES) return 6;
    if (flags & FLAG_2DES) return 8;
    if (flags & FLAG_DESX) return 4;
    return 0;
}

bool IsStoredPlain(uint32_t flags) { return (flags & (FLAG_ALGORITHMS | FLAG_COMPRESSED)) == 0; }

std::string StoredFileName(const std::string& fileName, uint32_t flags) {
    std::string stored = fileName;
    if (flags & FLAG_COMPRESSED) stored += COMPRESSED_SUFFIX;
    if (flags & FLAG_ALGORITHMS) stored += ENCRYPTED_SUFFIX;
    return stored;
}

std::string WorkingFileName(const std::string& fileName) {
    if (fileName.size() <= MAX_FILE_NAME_BYTES) return fileName;
    // The last bytes keep whatever suffixes the name ends in (".gz.~en" at most).
    constexpr size_t kKeptEnd = 7;
    return "~long" + std::to_string(fileName.size()) + fileName.substr(fileName.size() - kKeptEnd);
}
