#pragma once
// A library's setting for the calling thread, held for the life of an object: its export
// is called with `on` when the object is made and with `off` when it ends.
#include <string>

#include "bindings/libraryhold.h"

namespace bindings {

template <typename Value>
class ScopedThreadSetting {
public:
    ScopedThreadSetting(const std::string& libraryPath, const char* exportName, Value on, Value off)
        : library_(libraryPath), off_(off) {
        set_ = library_.Export<SetFn*>(exportName);
        if (set_) set_(on);
    }
    ~ScopedThreadSetting() {
        if (set_) set_(off_);
    }
    ScopedThreadSetting(const ScopedThreadSetting&) = delete;
    ScopedThreadSetting& operator=(const ScopedThreadSetting&) = delete;
    // False when the library has no such export: nothing was set.
    bool Set() const { return set_ != nullptr; }

private:
    using SetFn = int(Value);
    const LibraryForCall library_;
    const Value off_;
    SetFn* set_ = nullptr;
};

}  // namespace bindings
