#pragma once
// Where the self-decryptor proposes to put the files, and which folders it agrees to write
// them into: never a folder that another user can write to or that belongs to another
// user, so that nobody else can read the files, plant folders or files under the names
// the recipient expects, or swap them afterwards.
#include <string>

enum class FolderSafety {
    Safe,            // ours (or the system's), and only its owner can change it
    Missing,
    OthersCanWrite,  // writable by group or others, and not a sticky folder of ours or root's
    OtherOwner,      // belongs to another user
};

// Of the folder itself (links followed: the folder a path leads to is what receives files).
FolderSafety SafetyOfFolder(const std::string& folder);
// Of the folder, or when it does not exist yet, of the nearest folder above it that does.
FolderSafety SafetyOfFolderOrParent(const std::string& folder);

// The person's home folder ($HOME, else the password database); "" when unknown.
std::string HomeFolder();

// A new folder beside the program, named after it less ".exe"; when that folder's place
// cannot be written or is not safe, a folder of that name in the home folder. Ends in '/'.
std::string DefaultDestination(const std::string& programPath, const std::string& homeFolder);

// The sentence telling why a folder is refused ("" for Safe or Missing).
std::string WhyUnsafe(FolderSafety safety);
