#pragma once
// Small file-system helpers.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

bool FileExists(const std::string& path);     // a regular file (or a link to one)
bool FolderExists(const std::string& path);
// Size in bytes, or -1 when the file cannot be examined.
int64_t FileSize(const std::string& path);

// Creates a folder and any missing parents. A folder that already exists is success.
// The path may end in the folder separator.
bool CreateFolderTree(const std::string& path);

// Removes a folder and everything in it (symbolic links are removed, never followed).
// A missing folder is success.
bool RemoveFolderTree(const std::string& path);

// What a folder holds, "." and ".." left out; isFolder only for a real folder (never a
// link to one). Empty when the folder cannot be read; *error then says why (0 else).
struct FolderEntry {
    std::string name;
    bool isFolder = false;
};
std::vector<FolderEntry> FolderEntries(const std::string& folder, int* error = nullptr);

// What a path names: the link (reparse point) itself unless followLink.
enum class EntryKind { Missing, File, Folder, Link, Pipe, Socket, Device };
EntryKind KindOf(const std::string& path, bool followLink);

// A path that opens the file an open descriptor refers to, whatever has happened to its
// name since ("/proc/self/fd/<n>"): for readers that take a path, such as the engine's
// digest, to read the very file a descriptor was made for.
std::string DescriptorPath(int fd);

// Renames within one file system, replacing the target atomically.
bool ReplaceFile(const std::string& from, const std::string& to);

// Gives a file the permissions a newly created file gets by default (0666 less the
// process's umask); for files made owner-only while written and then handed to the user.
bool GiveDefaultFileMode(const std::string& path);
// 0666 less the process's umask: the umask read at start (HardenProcess), else the one
// the system reports; owner-only (0600) when neither is known.
unsigned DefaultFileMode();
// 0777 less the umask, on the same terms: the mode of a new program file.
unsigned DefaultExecutableMode();

}  // namespace plat
