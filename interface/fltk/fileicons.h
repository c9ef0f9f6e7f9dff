#pragma once
// The desktop's icon for a file, found from its name alone through the shared MIME
// database (globs2, generic-icons) and the icon themes, as the freedesktop conventions
// describe. Needs no display; the list loads and scales the picture it names.
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The built-in pictures used where the desktop has no icon for a type.
enum class FallbackIcon { Generic, Text, Image, Archive };

class FileIconFinder {
public:
    // mimeFolders: folders holding globs2 and generic-icons (".../share/mime");
    // iconFolders: folders holding themes (".../share/icons"). Empty: from $XDG_DATA_DIRS.
    FileIconFinder(std::vector<std::string> mimeFolders = {}, std::vector<std::string> iconFolders = {},
                   std::vector<std::string> themes = {"Adwaita", "gnome", "breeze", "hicolor"});

    // "text/plain" for "notes.txt"; "" when no glob matches.
    std::string MimeTypeOf(const std::string& fileName) const;
    // Icon names to try, best first: "text-plain", then the type's generic icon
    // ("text-x-generic"), then "<media>-x-generic".
    std::vector<std::string> IconNamesFor(const std::string& mimeType) const;
    // A PNG of the theme for the file, the size nearest to rowHeight first; "" when none.
    std::string IconPathFor(const std::string& fileName, int rowHeight) const;
    // Which built-in picture stands in for the file's type.
    FallbackIcon FallbackFor(const std::string& fileName) const;

private:
    struct Glob {
        int weight;
        std::string type;
        std::string pattern;
        bool caseSensitive;
    };
    void Load() const;

    std::vector<std::string> mimeFolders_;
    std::vector<std::string> iconFolders_;
    std::vector<std::string> themes_;
    mutable std::once_flag loaded_;
    mutable std::vector<Glob> globs_;
    mutable std::map<std::string, std::string> genericIcons_;
};
