#pragma once
// Keeps the two libraries loaded for the length of a run, so that a run of many files
// loads each library once instead of once per call.
#include <memory>
#include <string>

#include "platform/library.h"

class CEngineBindings;

namespace bindings {

// While at least one hold names a library path, every call through that path uses one
// handle, loaded at the first such call and unloaded when the last hold ends (or, when a
// call is still running then, when that call returns). Without a hold each call loads and
// unloads the library itself. Holds nest and may be made and ended on any thread.
class LibraryHold {
public:
    // Holds the crypto engine and the compression component at engine.LibraryPath().
    explicit LibraryHold(const CEngineBindings& engine);
    ~LibraryHold();
    LibraryHold(const LibraryHold&) = delete;
    LibraryHold& operator=(const LibraryHold&) = delete;

private:
    std::string enginePath_;
    std::string compressionPath_;
};

// The library one call goes through: the held handle when a hold names the path, else a
// handle loaded for this call alone and unloaded when this object ends.
class LibraryForCall {
public:
    explicit LibraryForCall(const std::string& libraryPath);
    LibraryForCall(const LibraryForCall&) = delete;
    LibraryForCall& operator=(const LibraryForCall&) = delete;

    bool Loaded() const { return library_ != nullptr; }
    // nullptr when the export is missing; the name is resolved on every call.
    template <typename Fn> Fn Export(const char* name) const {
        return library_ ? reinterpret_cast<Fn>(plat::GetExport(library_.get(), name)) : nullptr;
    }

private:
    std::shared_ptr<void> library_;
};

}  // namespace bindings
