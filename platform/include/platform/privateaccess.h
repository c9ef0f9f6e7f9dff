#pragma once
// Files only their owner may open.
#include <string>

namespace plat {

// Gives folder access rules that every file and folder created below it afterwards
// inherits: owner-only from its creation, whoever creates it. POSIX: a default access
// list (where the file system keeps them). Windows: a protected access list with the one
// inheritable entry of the current user. False when the file system refused.
bool GiveOwnerOnlyDefaultAccess(const std::string& folder);
// Makes an existing file owner-only (0600). Windows: files get their folder's rules, so
// true when the file exists.
bool MakeOwnerOnly(const std::string& path);

}  // namespace plat
