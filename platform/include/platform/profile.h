#pragma once
// The per-application profile: an INI file named after the program in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config). Every change is written at once
// through a temporary file renamed over the old one, so a crash never leaves half a file.
// A missing or damaged file reads as empty: every value then has its default.
#include <map>
#include <string>
#include <utility>

namespace plat {

// Section and value names compare without regard to letter case, as in Windows profiles.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using IniValues = std::map<std::string, std::string, NoCaseLess>;
using IniSections = std::map<std::string, IniValues, NoCaseLess>;

class Profile {
public:
    // The profile file of a program: "<config folder>/<programName>.ini". "" when neither
    // $XDG_CONFIG_HOME nor $HOME names a folder.
    static std::string PathFor(const std::string& programName);
    // The running program's profile (named after its own file).
    static Profile ForThisProgram();

    explicit Profile(std::string iniPath) : path_(std::move(iniPath)) {}

    const std::string& Path() const { return path_; }

    // Values are read from the file on every call, so two programs sharing a profile see
    // each other's changes. A value that is absent, or not a whole number, gives fallback.
    int GetInt(const std::string& section, const std::string& key, int fallback) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback = std::string()) const;

    // False when the file could not be written; the old file is then left as it was.
    bool SetInt(const std::string& section, const std::string& key, int value);
    bool SetString(const std::string& section, const std::string& key, const std::string& value);

private:
    IniSections Load() const;
    bool Store(const IniSections& sections) const;

    std::string path_;
};

// The INI text of sections, and back. Parsing keeps what it can read: lines that are not
// "[section]" or "key=value" are dropped, as are values before the first section and
// anything after a NUL byte. Spaces around names and values are trimmed.
IniSections ParseIni(const std::string& text);
std::string FormatIni(const IniSections& sections);

}  // namespace plat
