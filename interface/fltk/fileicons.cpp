/*
 * Finds a file's MIME type and icon file from its name alone by reading the shared MIME database
 * and searching icon theme folders on disk. Load reads globs2 and generic-icons from every MIME
 * folder once, behind a once_flag, so the const lookups can fill the mutable tables from any
 * thread. MimeTypeOf matches globs, and IconNamesFor turns a type into candidate icon names.
 * IconPathFor and FallbackFor build on both. When the constructor gets empty folder lists, folders
 * come from the XDG environment.
 */
#include "fileicons.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The user's folder comes first: $XDG_DATA_HOME, or $HOME/.local/share when that is unset or
// empty. Each entry of $XDG_DATA_DIRS follows, with /usr/local/share:/usr/share used when that
// variable is unset or empty.
std::vector<std::string> DataFolders(const std::string& below) {
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (home && *home)
        folders.push_back(std::string(home) + "/" + below);
    else if (user && *user)
        folders.push_back(std::string(user) + "/.local/share/" + below);
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    std::string folder;
    // Empty entries, as in "a::b", are skipped.
    while (std::getline(list, folder, ':'))
        if (!folder.empty()) folders.push_back(folder + "/" + below);
    return folders;
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

FileIconFinder::FileIconFinder(std::vector<std::string> mimeFolders, std::vector<std::string> iconFolders,
                               std::vector<std::string> themes)
    : mimeFolders_(mimeFolders.empty() ? DataFolders("mime") : std::move(mimeFolders)),
      iconFolders_(iconFolders.empty() ? DataFolders("icons") : std::move(iconFolders)),
      themes_(std::move(themes)) {}

void FileIconFinder::Load() const {
    // A missing file yields no lines, so absent folders add nothing.
    std::call_once(loaded_, [this] {
        for (const std::string& folder : mimeFolders_) {
            std::ifstream globs(folder + "/globs2");
            std::string line;
            while (std::getline(globs, line)) {
                if (line.empty() || line[0] == '#') continue;
                std::stringstream fields(line);
                std::string weight, type, pattern, flags;
                // globs2 lines are weight:type:pattern with optional flags. A line without the
                // first three fields is skipped, and "cs" anywhere in the flags marks
                // case-sensitive matching.
                if (!std::getline(fields, weight, ':') || !std::getline(fields, type, ':') ||
                    !std::getline(fields, pattern, ':'))
                    continue;
                std::getline(fields, flags, ':');
                // atoi gives weight 0 for a non-numeric field.
                globs_.push_back({std::atoi(weight.c_str()), type, pattern,
                                  flags.find("cs") != std::string::npos});
            }
            std::ifstream generic(folder + "/generic-icons");
            while (std::getline(generic, line)) {
                const size_t colon = line.find(':');
                // Lines are type:icon. emplace keeps the first entry for a type, so earlier
                // folders, the user's first, take precedence over later ones.
                if (colon != std::string::npos) genericIcons_.emplace(line.substr(0, colon), line.substr(colon + 1));
            }
        }
    });
}

std::string FileIconFinder::MimeTypeOf(const std::string& fileName) const {
    Load();
    const Glob* best = nullptr;
    for (const Glob& glob : globs_) {
        // Globs without "cs" ignore case, so "NOTES.TXT" still matches "*.txt".
        const int flags = glob.caseSensitive ? 0 : FNM_CASEFOLD;
        if (fnmatch(glob.pattern.c_str(), fileName.c_str(), flags) != 0) continue;
        // The highest weight wins. On equal weight the longer pattern wins, and on a full tie the
        // first glob read stays.
        if (!best || glob.weight > best->weight ||
            (glob.weight == best->weight && glob.pattern.size() > best->pattern.size()))
            best = &glob;
    }
    return best ? best->type : std::string();
}

std::vector<std::string> FileIconFinder::IconNamesFor(const std::string& mimeType) const {
    Load();
    std::vector<std::string> names;
    if (mimeType.empty()) return names;
    std::string own = mimeType;
    for (char& c : own)
        if (c == '/') c = '-';
    names.push_back(own);
    const auto generic = genericIcons_.find(mimeType);
    if (generic != genericIcons_.end()) names.push_back(generic->second);
    // For a type without '/', find gives npos and substr keeps the whole type as the media part.
    const std::string media = mimeType.substr(0, mimeType.find('/'));
    // The media fallback is added unless the generic entry is already that same name, so no name
    // is listed twice.
    if (generic == genericIcons_.end() || generic->second != media + "-x-generic")
        names.push_back(media + "-x-generic");
    return names;
}

std::string FileIconFinder::IconPathFor(const std::string& fileName, int rowHeight) const {
    static const int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    // Smallest size that is not smaller than the row, then the smaller ones, largest first.
    std::vector<int> order;
    // For rowHeight 20 the order is 22, 24, 32, 48, 64, 128, 256, then 16.
    for (const int size : kSizes)
        if (size >= rowHeight) order.push_back(size);
    for (auto it = std::rbegin(kSizes); it != std::rend(kSizes); ++it)
        if (*it < rowHeight) order.push_back(*it);

    // The name is the outermost loop, so a later name is tried only after every folder, theme and
    // size failed for the earlier one. The first existing file is returned.
    for (const std::string& name : IconNamesFor(MimeTypeOf(fileName)))
        for (const std::string& root : iconFolders_)
            for (const std::string& theme : themes_)
                for (const int size : order) {
                    const std::string sized = std::to_string(size) + "x" + std::to_string(size);
                    // Both theme layouts are tried, size-then-category first, e.g.
                    // root/hicolor/16x16/mimetypes/text-plain.png, then
                    // root/hicolor/mimetypes/16x16/text-plain.png.
                    for (const char* layout : {"/%s/mimetypes/", "/mimetypes/%s/"}) {
                        std::string middle = layout;
                        middle.replace(middle.find("%s"), 2, sized);
                        const std::string path = root + "/" + theme + middle + name + ".png";
                        if (IsFile(path)) return path;
                    }
                }
    return std::string();
}

FallbackIcon FileIconFinder::FallbackFor(const std::string& fileName) const {
    const std::string type = MimeTypeOf(fileName);
    const std::vector<std::string> names = IconNamesFor(type);
    // Any candidate name equal to package-x-generic, such as one from generic-icons, makes the
    // file an archive, and this is checked before the text and image prefixes.
    for (const std::string& name : names)
        if (name == "package-x-generic") return FallbackIcon::Archive;
    if (type.compare(0, 5, "text/") == 0) return FallbackIcon::Text;
    if (type.compare(0, 6, "image/") == 0) return FallbackIcon::Image;
    // An empty type, when no glob matched, ends here.
    return FallbackIcon::Generic;
}
