#pragma once
// Paths of the command line made absolute against the current folder.
#include <string>

// path made absolute against the current folder (not resolved further).
std::string AbsolutePath(const std::string& path);
// The same, then without empty, "." and ".." components and without a trailing separator,
// so that a folder's last component is its own name ("docs/." -> ".../docs").
std::string NormalizedAbsolutePath(const std::string& path);
