#pragma once
// C streams and removal by UTF-8 path, on every system (Windows' narrow calls would take
// the path in the ANSI code page). No C++ run time is needed on POSIX systems: the engine
// uses these.
#include <cstdio>

namespace plat {

// std::fopen; the mode should be binary ("rb", "wb"). nullptr when the open fails.
std::FILE* OpenFile(const char* path, const char* mode);
// std::remove: true when the file is gone.
bool RemoveFile(const char* path);

}  // namespace plat
