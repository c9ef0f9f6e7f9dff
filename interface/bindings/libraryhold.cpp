#include "bindings/libraryhold.h"

#include <map>
#include <mutex>
#include <utility>

#include "bindings/enginebindings.h"

namespace bindings {

namespace {

struct HeldPath {
    int holds = 0;
    std::shared_ptr<void> library;  // loaded at the first call while held
};

struct HeldLibraries {
    std::mutex mutex;
    std::map<std::string, HeldPath> byPath;
};

// Never destroyed: a hold or a call may still end on another thread while the program exits.
HeldLibraries& Held() {
    static HeldLibraries* const held = new HeldLibraries;
    return *held;
}

// Unloaded when the last owner lets go.
std::shared_ptr<void> Load(const std::string& libraryPath) {
    plat::LibraryHandle handle = plat::LoadLibrary(libraryPath);
    if (!handle) return nullptr;
    return std::shared_ptr<void>(handle, plat::FreeLibrary);
}

}  // namespace

LibraryHold::LibraryHold(const CEngineBindings& engine)
    : enginePath_(engine.LibraryPath(ENGINE_LIBRARY)),
      compressionPath_(engine.LibraryPath(COMPRESSION_LIBRARY)) {
    HeldLibraries& held = Held();
    const std::lock_guard<std::mutex> lock(held.mutex);
    ++held.byPath[enginePath_].holds;
    ++held.byPath[compressionPath_].holds;
}

LibraryHold::~LibraryHold() {
    std::shared_ptr<void> released[2];
    {
        HeldLibraries& held = Held();
        const std::lock_guard<std::mutex> lock(held.mutex);
        int next = 0;
        for (const std::string* path : {&enginePath_, &compressionPath_}) {
            const auto found = held.byPath.find(*path);
            if (found == held.byPath.end() || --found->second.holds > 0) continue;
            released[next++] = std::move(found->second.library);
            held.byPath.erase(found);
        }
    }
    // Unloaded here, outside the lock, unless a call still runs through the handle.
}

LibraryForCall::LibraryForCall(const std::string& libraryPath) {
    {
        HeldLibraries& held = Held();
        const std::lock_guard<std::mutex> lock(held.mutex);
        const auto found = held.byPath.find(libraryPath);
        if (found != held.byPath.end()) {
            // A library that fails to load is tried again by the next call.
            if (!found->second.library) found->second.library = Load(libraryPath);
            library_ = found->second.library;
            return;
        }
    }
    library_ = Load(libraryPath);
}

}  // namespace bindings
