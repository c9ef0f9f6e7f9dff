#pragma once
// The sub-folders the folder picker's tree shows.
#include <string>
#include <vector>

// Names of the folders (links to folders included) directly inside `folder`, hidden ones
// (starting with '.') left out, sorted without regard to letter case. Empty when the folder
// cannot be read.
std::vector<std::string> ListSubfolders(const std::string& folder);

// Names of the files (links to files included) directly inside `folder` that match the
// FLTK pattern ("*.enc", "{*.a,*.b}", "" for all), hidden ones left out, in the same order.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern);

// "/a/b" -> {"/", "/a", "/a/b"}; the folders to open in the tree to reach a path.
// Empty for a path that is not absolute.
std::vector<std::string> FolderChain(const std::string& path);

// Joins a folder and a name with one '/'.
std::string JoinFolder(const std::string& folder, const std::string& name);
