#pragma once
// Run-time loading of a shared library: load, resolve an export by name, unload.
#include <string>

namespace plat {

using LibraryHandle = void*;

// A bare file name (no '/') is looked up in the running program's own folder, never in
// the current directory or the system search path; when that folder cannot be known, a
// bare name loads nothing. A name with a '/' is used as given.
// Returns nullptr when the library cannot be loaded.
LibraryHandle LoadLibrary(const std::string& nameOrPath);

// nullptr when the export is missing.
void* GetExport(LibraryHandle library, const char* exportName);

void FreeLibrary(LibraryHandle library);

// Owns one loaded library for a scope; unloads on every path.
class ScopedLibrary {
public:
    explicit ScopedLibrary(const std::string& nameOrPath) : handle_(LoadLibrary(nameOrPath)) {}
    ~ScopedLibrary() { if (handle_) FreeLibrary(handle_); }
    ScopedLibrary(const ScopedLibrary&) = delete;
    ScopedLibrary& operator=(const ScopedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    template <typename Fn> Fn Export(const char* name) const {
        return handle_ ? reinterpret_cast<Fn>(GetExport(handle_, name)) : nullptr;
    }

private:
    LibraryHandle handle_;
};

}  // namespace plat
