#pragma once
// Run-time loading of a shared library: load, resolve an export by name, unload.
#include <cstddef>
#include <string>

namespace plat {

using LibraryHandle = void*;

// Names under this folder stand for libraries loaded from memory (LoadLibraryFromMemory);
// no file is ever looked up there.
constexpr char kMemoryLibraryFolder[] = "memory:/";

// A bare file name (no '/') is looked up in the running program's own folder, never in
// the current directory or the system search path; when that folder cannot be known, a
// bare name loads nothing. A name under kMemoryLibraryFolder gives the library kept in
// memory under that name, or nothing. Any other name with a '/' is used as given.
// Returns nullptr when the library cannot be loaded.
LibraryHandle LoadLibrary(const std::string& nameOrPath);

// Loads a library from bytes: they are copied into a sealed anonymous in-memory file that
// no path on disk leads to and nothing can change, and loaded from its descriptor. The
// library stays loaded for the rest of the run (its constructors run once); later
// LoadLibrary calls with the returned name give it again without touching any file.
// name is relative ("run1/engine.so"); returns kMemoryLibraryFolder + name, or "" when it
// could not be loaded (or a library is already kept under that name).
std::string LoadLibraryFromMemory(const std::string& name, const void* bytes, size_t size);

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
