#pragma once
// What a folder walk finds but an archive cannot keep: the format stores the contents and
// names of files only.
#include <string>

enum class SkippedKind { FolderLink, EmptyFolder, BrokenLink, Pipe, Device, Socket };

struct SkippedItems {
    int folderLinks = 0;   // links to folders (not followed)
    int emptyFolders = 0;
    int brokenLinks = 0;   // links that lead nowhere
    int pipes = 0;
    int devices = 0;
    int sockets = 0;

    bool Any() const { return folderLinks + emptyFolders + brokenLinks + pipes + devices + sockets > 0; }
    void Clear() { *this = SkippedItems(); }
    void Count(SkippedKind kind);
};

// "3 links to folders, 2 empty folders and 1 pipe were not stored"; "" when nothing was skipped.
std::string SkippedItemsSummary(const SkippedItems& skipped);
