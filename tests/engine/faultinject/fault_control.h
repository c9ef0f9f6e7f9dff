#pragma once
// In-process control of the fault-injection library for tests that link this helper: the
// test program restarts itself once with the library preloaded (before main runs), and
// the tests then arm one failure at a time.
#include <string>

namespace faultinject {

// "<operation>:<n>[+]:<error>", e.g. "write:1:ENOSPC"; onlyPathsWith "" counts every
// regular file. Resets the counters. False when the library is not loaded or the fault text is
// malformed.
bool Arm(const std::string& fault, const std::string& onlyPathsWith = "");
void Disarm();
// Calls failed since the last Arm.
long Hits();
// True when the library is in the process.
bool Loaded();
// The built library's path, for tests that start other programs with it preloaded.
std::string LibraryPath();

// Disarms when it goes out of scope.
class ScopedFault {
public:
    ScopedFault(const std::string& fault, const std::string& onlyPathsWith = "");
    ~ScopedFault();
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
    bool Armed() const { return armed_; }

private:
    bool armed_;
};

}  // namespace faultinject
