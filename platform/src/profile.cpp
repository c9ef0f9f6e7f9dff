#include "platform/profile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/files.h"
#include "platform/paths.h"

namespace plat {

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A name or value that a line of the file can hold and give back unchanged.
bool Storable(const std::string& text, bool isName) {
    if (text.find_first_of("\n\r", 0) != std::string::npos || text.find('\0') != std::string::npos)
        return false;
    if (isName && (text.empty() || text.find_first_of("=[]") != std::string::npos)) return false;
    return Trimmed(text) == text;
}

std::string ReadWholeFile(const std::string& path) {
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    fclose(file);
    return text;
}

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

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

IniSections ParseIni(const std::string& text) {
    IniSections sections;
    IniValues* current = nullptr;
    const std::string usable = text.substr(0, text.find('\0'));
    size_t start = 0;
    while (start < usable.size()) {
        auto end = usable.find('\n', start);
        if (end == std::string::npos) end = usable.size();
        const std::string line = Trimmed(usable.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            const std::string name = close == std::string::npos ? "" : Trimmed(line.substr(1, close - 1));
            current = name.empty() ? nullptr : &sections[name];
            continue;
        }
        const auto equals = line.find('=');
        if (!current || equals == std::string::npos) continue;
        const std::string key = Trimmed(line.substr(0, equals));
        if (!key.empty()) (*current)[key] = Trimmed(line.substr(equals + 1));
    }
    return sections;
}

std::string FormatIni(const IniSections& sections) {
    std::string text;
    for (const auto& [section, values] : sections) {
        if (values.empty()) continue;
        if (!text.empty()) text += '\n';
        text += '[' + section + "]\n";
        for (const auto& [key, value] : values) text += key + '=' + value + '\n';
    }
    return text;
}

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

Profile Profile::ForThisProgram() {
    return Profile(PathFor(FileNameOf(OwnExecutablePath())));
}

IniSections Profile::Load() const {
    if (path_.empty()) return IniSections();
    return ParseIni(ReadWholeFile(path_));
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

int Profile::GetInt(const std::string& section, const std::string& key, int fallback) const {
    const std::string text = GetString(section, key);
    if (text.empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    const long value = strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) return fallback;
    return static_cast<int>(value);
}

std::string Profile::GetString(const std::string& section, const std::string& key,
                               const std::string& fallback) const {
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
    if (!Storable(section, true) || !Storable(key, true) || !Storable(value, false)) return false;
    IniSections sections = Load();
    sections[section][key] = value;
    return Store(sections);
}

}  // namespace plat
