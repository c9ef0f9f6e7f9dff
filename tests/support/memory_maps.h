#pragma once
// What the kernel says of this process's memory.
#include <string>

// The "VmFlags:" line of the mapping holding address, from /proc/self/smaps ("" when none).
std::string VmFlagsOf(const void* address);
