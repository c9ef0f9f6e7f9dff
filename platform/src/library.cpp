#include "platform/library.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace plat {

LibraryHandle LoadLibrary(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    const std::string path = nameOrPath.find(kFolderSeparator) == std::string::npos
                                 ? OwnFolder() + nameOrPath
                                 : nameOrPath;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetExport(LibraryHandle library, const char* exportName) {
    if (!library || !exportName) return nullptr;
    return dlsym(library, exportName);
}

void FreeLibrary(LibraryHandle library) {
    if (library) dlclose(library);
}

}  // namespace plat
