#pragma once
// The program's own location, the temporary folder and unique temporary names.
#include <string>

namespace plat {

#ifdef _WIN32
// Windows takes '/' as well; '\\' is the one its own programs write.
constexpr char kFolderSeparator = '\\';
inline bool IsFolderSeparator(char c) { return c == '\\' || c == '/'; }
#else
constexpr char kFolderSeparator = '/';
inline bool IsFolderSeparator(char c) { return c == '/'; }
#endif
// Position of the last folder separator, or npos.
inline std::string::size_type LastFolderSeparator(const std::string& path) {
#ifdef _WIN32
    return path.find_last_of("\\/");
#else
    return path.rfind(kFolderSeparator);
#endif
}

// A path that does not depend on the current folder: "/..." (Windows: "C:\..." or
// "\\server\...").
bool IsAbsolutePath(const std::string& path);

// Full path of the running program's file.
std::string OwnExecutablePath();
// Folder of the running program, ending in the folder separator.
std::string OwnFolder();

// $TMPDIR when set and non-empty, else /tmp; ends in the folder separator.
std::string TempFolder();

// Creates a new empty file with a unique name "<folder><prefix>XXXXXX" atomically,
// readable and writable by the owner only. Returns its path, or "" on failure.
std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix = "vas");

// Creates a new folder with a unique name, owner-only (0700). Returns its path ending in
// the folder separator, or "" on failure.
std::string CreateUniqueTempFolder(const std::string& folder, const std::string& prefix = "vas");

// Makes a folder path end in the folder separator.
std::string WithTrailingSeparator(const std::string& folder);

// A path cut after its last folder separator: the folder, ending in the separator ("" when
// the path has none), and the file name after it.
struct PathParts {
    std::string folder;
    std::string name;
};
PathParts SplitPath(const std::string& path);

// Text after the last folder separator (the whole path when it has none).
std::string FileNameOf(const std::string& path);
// Text up to and including the last folder separator ("" when the path has none).
std::string FolderOf(const std::string& path);

}  // namespace plat
