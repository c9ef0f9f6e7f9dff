/*
 * Lists a folder's entries with opendir and readdir and keeps folders or regular files as judged
 * by stat, which follows links. Files are also matched against an FLTK pattern, and the result is
 * sorted. FolderChain splits an absolute path into its ancestor folders, and JoinFolder joins a
 * name to a folder.
 */
#include "views/folderlisting.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <FL/filename.H>

#include <algorithm>

namespace {

enum class Kind { Folder, File };

std::vector<std::string> ListEntries(const std::string& folder, Kind kind, const std::string& pattern) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // This skips hidden names, and with them "." and "..".
        if (name.empty() || name[0] == '.') continue;
        struct stat info;
        // stat follows links, so a link to a folder counts as a folder and a link to a file as a
        // file.
        if (stat(JoinFolder(folder, name).c_str(), &info) != 0) continue;  // dangling links too
        const bool wanted = kind == Kind::Folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
        if (!wanted) continue;
        // An empty pattern keeps every file.
        if (!pattern.empty() && !fl_filename_match(name.c_str(), pattern.c_str())) continue;
        names.push_back(name);
    }
    closedir(dir);
    // The order ignores case, with a case-sensitive tie-break so it stays fixed: "b","a","A" sort
    // to "A","a","b".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

}  // namespace

std::vector<std::string> ListSubfolders(const std::string& folder) {
    return ListEntries(folder, Kind::Folder, "");
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) {
    return ListEntries(folder, Kind::File, pattern);
}

std::vector<std::string> FolderChain(const std::string& path) {
    std::vector<std::string> chain;
    if (path.empty() || path[0] != '/') return chain;
    chain.push_back("/");
    std::string::size_type start = 1;
    while (start < path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Empty components are skipped: "/a//b/" gives {"/","/a","/a//b"}.
        if (end > start) chain.push_back(path.substr(0, end));
        start = end + 1;
    }
    return chain;
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    // An empty folder gives the name alone.
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}
