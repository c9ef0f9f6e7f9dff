/*
 * Wrappers over std::fopen and std::remove; RemoveFile reports success as true.
 */
#include "platform/openfile.h"

namespace plat {

std::FILE* OpenFile(const char* path, const char* mode) { return std::fopen(path, mode); }

bool RemoveFile(const char* path) { return std::remove(path) == 0; }

}  // namespace plat
