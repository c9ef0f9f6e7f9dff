#include "platform/library.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace plat {

LibraryHandle LoadLibrary(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    std::string path = nameOrPath;
    if (nameOrPath.find(kFolderSeparator) == std::string::npos) {
        // Without the program's own folder (no /proc) a bare name would reach the
        // system's search path: load nothing instead.
        const std::string own = OwnFolder();
        if (own.empty()) return nullptr;
        path = own + nameOrPath;
    }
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
