#pragma once
// Windows only: folders held open. A held folder is a C run-time descriptor over a folder
// handle opened without delete sharing: while it is held neither it nor a folder above it
// can be renamed or removed, so a path built on its own path reaches a name inside it.
#include <string>

namespace plat {

// Holds the folder at path; a reparse point (link, junction) at the last component is
// followed only with followLink, else -1 with ELOOP. -1 with errno set on failure
// (ENOTDIR when path is not a folder).
int HoldFolder(const std::string& path, bool followLink);
// The held folder's own path (without a \\?\ prefix), ending in the folder separator;
// "" when it cannot be told.
std::string PathOfHeldFolder(int folder);
// Where path leads when its reparse points are followed; path itself when it is none or
// leads nowhere.
std::string FinalPathOf(const std::string& path);
// Removes the plain file at path when no one holds it open: it is opened for deletion
// without sharing, which a live holder's handle refuses. A folder, a reparse point and,
// with singleLink, a file with other names too are kept. True when removed.
bool RemoveUnlessHeld(const std::string& path, bool singleLink);

}  // namespace plat
