/*
 * Lets test programs drive the preloaded fault-injection library by looking up its two C entry
 * points at run time with dlsym, so this helper links without that library. A constructor runs
 * before main, and when those entry points are absent it re-executes the program once with the
 * library added to LD_PRELOAD. Arm, Disarm and Hits pass straight through to the library, and they
 * give false, do nothing or give 0 when it is absent. ScopedFault arms when it is built and
 * disarms when it is destroyed.
 */
#include "fault_control.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace faultinject {
namespace {

using ArmFn = int (*)(const char*, const char*);
using HitsFn = long (*)();

ArmFn ArmFunction() { return reinterpret_cast<ArmFn>(dlsym(RTLD_DEFAULT, "sealvane_fault_arm")); }
HitsFn HitsFunction() { return reinterpret_cast<HitsFn>(dlsym(RTLD_DEFAULT, "sealvane_fault_hits")); }

// Before main: without the library in the process, start this program again with it
// preloaded and the same arguments. The environment marks the restart so it happens once.
__attribute__((constructor)) void RestartWithLibrary() {
    // Returns when the library is already present or this is the restarted run, so a preload that
    // fails to load cannot loop.
    if (ArmFunction() || getenv("SEALVANE_FAULT_RESTARTED")) return;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    // The arguments are NUL-terminated pieces, e.g. "prog\0-x\0" gives "prog" and "-x". A last
    // piece without a NUL runs to the end of the text.
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (args.empty()) return;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const char* old = getenv("LD_PRELOAD");
    // The library goes first and any earlier preload follows after a colon.
    const std::string preload = LibraryPath() + (old && *old ? std::string(":") + old : std::string());
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv("SEALVANE_FAULT_RESTARTED", "1", 1);
    // execv returns only on failure, and then the program goes on without the library, so Loaded
    // reports false.
    execv("/proc/self/exe", argv.data());
    std::perror("restart with the fault-injection library");
}

}  // namespace

std::string LibraryPath() { return SEALVANE_FAULT_LIBRARY; }

bool Loaded() { return ArmFunction() != nullptr; }

bool Arm(const std::string& fault, const std::string& onlyPathsWith) {
    const ArmFn arm = ArmFunction();
    // An empty onlyPathsWith is passed as null, which leaves the path filter empty so every
    // regular file counts.
    return arm && arm(fault.c_str(), onlyPathsWith.empty() ? nullptr : onlyPathsWith.c_str()) != 0;
}

void Disarm() {
    // An empty fault text has no colon, so the library treats it as malformed, disarms and resets
    // its counters.
    if (const ArmFn arm = ArmFunction()) arm("", nullptr);
}

long Hits() {
    const HitsFn hits = HitsFunction();
    return hits ? hits() : 0;
}

ScopedFault::ScopedFault(const std::string& fault, const std::string& onlyPathsWith)
    : armed_(Arm(fault, onlyPathsWith)) {}

ScopedFault::~ScopedFault() { Disarm(); }

}  // namespace faultinject
