#pragma once
// The system calls behind the temporary archive and the destination folder, one file per
// system; what is built on them is shared.
#include <string>

// Opens the folder targetPath lies in ("." when it names none); a descriptor or -1 with errno.
int OpenFolderOf(const std::string& targetPath);
// Makes name in the open folder, read-write, owner-only, never through a link; -1 with errno
// (EEXIST when the name is taken).
int CreateOwnerOnlyFileIn(int folderFd, const std::string& name);

// What separates the folders of a relative folder path.
extern const char kRelativeFolderSeparators[];
// Opens the folder the person chose, a link to it followed; -1 with errno.
int OpenChosenFolder(const std::string& path);
// Opens the folder name in the open folder parent, never through a link, making it first
// when create is set and it is missing. -1 with errno, and *link set when a link has the name.
int OpenFolderBelow(int parent, const std::string& name, bool create, bool* link);
