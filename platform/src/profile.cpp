// The profile's text and values, the same on every system; where the file lives and how
// it is replaced are in profile_store.cpp (POSIX) and windows/profile_store.cpp.
#include "platform/profile.h"

#include <stdlib.h>
#include <string.h>
#ifndef _WIN32
#include <strings.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/openfile.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace plat {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so " a=b \r" becomes "a=b"; text made
// only of those gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A name or value that a line of the file can hold and give back unchanged.
bool Storable(const std::string& text, bool isName) {
    // A line break would split the entry over two lines, and a NUL would cut the text where
    // ParseIni stops reading, so either makes the text unstorable.
    if (text.find_first_of("\n\r", 0) != std::string::npos || text.find('\0') != std::string::npos)
        return false;
    // Names must also be nonempty and free of '=' and brackets, which ParseIni reads as the
    // key-value split or a section header.
    if (isName && (text.empty() || text.find_first_of("=[]") != std::string::npos)) return false;
    // ParseIni trims blanks from both ends, so text that trimming would change could not come back
    // unchanged.
    return Trimmed(text) == text;
}

// A missing or unopenable file gives an empty string, which ParseIni turns into no sections.
std::string ReadWholeFile(const std::string& path) {
    std::string text;
    FILE* file = OpenFile(path.c_str(), "rb");
    if (!file) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    fclose(file);
    return text;
}

}  // namespace

// Orders names by a comparison that ignores letter case, so "Main" and "main" compare as
// equivalent.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
#ifdef _WIN32
    return _stricmp(a.c_str(), b.c_str()) < 0;
#else
    return strcasecmp(a.c_str(), b.c_str()) < 0;
#endif
}

IniSections ParseIni(const std::string& text) {
    IniSections sections;
    IniValues* current = nullptr;
    // Everything after the first NUL is ignored; with no NUL, find returns npos and substr keeps
    // the whole text.
    const std::string usable = text.substr(0, text.find('\0'));
    size_t start = 0;
    while (start < usable.size()) {
        auto end = usable.find('\n', start);
        if (end == std::string::npos) end = usable.size();
        const std::string line = Trimmed(usable.substr(start, end - start));
        start = end + 1;
        // Blank lines and lines starting with ';' or '#' are skipped as comments.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // A header without ']' or with an empty name sets current to null, so key lines after
            // it are dropped until the next valid header; "[ net ]" selects "net", and a repeated
            // header adds to the same section.
            const std::string name = close == std::string::npos ? "" : Trimmed(line.substr(1, close - 1));
            current = name.empty() ? nullptr : &sections[name];
            continue;
        }
        const auto equals = line.find('=');
        // Keys before any section and lines without '=' are skipped; a later duplicate key
        // overwrites the earlier value.
        if (!current || equals == std::string::npos) continue;
        const std::string key = Trimmed(line.substr(0, equals));
        // Only the first '=' splits, so "a=b=c" stores key "a" with value "b=c".
        if (!key.empty()) (*current)[key] = Trimmed(line.substr(equals + 1));
    }
    return sections;
}

std::string FormatIni(const IniSections& sections) {
    std::string text;
    for (const auto& [section, values] : sections) {
        // Sections with no keys are not written, and a blank line separates each written section
        // from the one before.
        if (values.empty()) continue;
        if (!text.empty()) text += '\n';
        text += '[' + section + "]\n";
        for (const auto& [key, value] : values) text += key + '=' + value + '\n';
    }
    return text;
}

Profile Profile::ForThisProgram() {
    // The profile takes the running executable's file name; on Windows a .exe or .EXE suffix is
    // dropped, so "app.exe" gives "app".
    std::string name = FileNameOf(OwnExecutablePath());
#ifdef _WIN32
    if (EndsWith(name, ".exe") || EndsWith(name, ".EXE")) name.resize(name.size() - 4);
#endif
    return Profile(PathFor(name));
}

IniSections Profile::Load() const {
    // An empty path, as PathFor gives when no folder can be found, reads as an empty profile.
    if (path_.empty()) return IniSections();
    return ParseIni(ReadWholeFile(path_));
}

int Profile::GetInt(const std::string& section, const std::string& key, int fallback) const {
    const std::string text = GetString(section, key);
    // A missing or empty value gives the fallback.
    if (text.empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    const long value = strtol(text.c_str(), &end, 10);
    // The whole text must be a base-10 number that fits in int: "12x" or a value beyond int's
    // range gives the fallback.
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) return fallback;
    return static_cast<int>(value);
}

std::string Profile::GetString(const std::string& section, const std::string& key,
                               const std::string& fallback) const {
    // Each read parses the whole file again, so every call costs one file read.
    const IniSections sections = Load();
    const auto found = sections.find(section);
    if (found == sections.end()) return fallback;
    const auto value = found->second.find(key);
    return value == found->second.end() ? fallback : value->second;
}

bool Profile::SetInt(const std::string& section, const std::string& key, int value) {
    return SetString(section, key, std::to_string(value));
}

bool Profile::SetString(const std::string& section, const std::string& key, const std::string& value) {
    // Text that could not be read back unchanged is refused before the file is touched.
    if (!Storable(section, true) || !Storable(key, true) || !Storable(value, false)) return false;
    IniSections sections = Load();
    // The whole file is read, changed in memory and rewritten by Store; comment lines are not
    // kept, since FormatIni writes only sections and keys.
    sections[section][key] = value;
    return Store(sections);
}

}  // namespace plat
