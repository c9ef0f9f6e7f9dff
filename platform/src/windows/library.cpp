// platform/library.h on Windows. A library is loaded by its full path with its own folder
// searched for what it needs, never the current directory. Loading from memory is not
// offered here: the self-decryptor for Windows has to bring its own way.
#include <windows.h>
// windows.h's names for its own wide calls would hide ours.
#undef LoadLibrary

#include "platform/library.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/widetext.h"

namespace plat {

namespace {

bool HasFolder(const std::string& path) { return LastFolderSeparator(path) != std::string::npos; }

}  // namespace

LibraryHandle LoadLibrary(const std::string& nameOrPath) {
    if (nameOrPath.empty() || StartsWith(nameOrPath, kMemoryLibraryFolder)) return nullptr;
    std::string path = nameOrPath;
    if (!HasFolder(nameOrPath)) {
        const std::string own = OwnFolder();
        if (own.empty()) return nullptr;
        path = own + nameOrPath;
    }
    const std::wstring wide = WideOf(path);
    if (wide.empty()) return nullptr;
    // The library's own folder is searched only for a full path.
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) return nullptr;
    return LoadLibraryExW(full, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::string LoadLibraryFromMemory(const std::string&, const void*, size_t) { return std::string(); }

void* GetExport(LibraryHandle library, const char* exportName) {
    if (!library || !exportName) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), exportName));
}

void FreeLibrary(LibraryHandle library) {
    if (library) ::FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace plat
