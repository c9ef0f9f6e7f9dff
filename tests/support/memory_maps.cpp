/*
 * Walks /proc/self/smaps, noting whether address lies inside each mapping's [start, end) and
 * returning the first VmFlags line under a mapping that holds it.
 */
#include "memory_maps.h"

#include <cstdint>
#include <fstream>
#include <sstream>

std::string VmFlagsOf(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    while (std::getline(smaps, line)) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        // The dash check rejects field lines that start with hex letters, such as AnonHugePages.
        if (head >> std::hex >> start >> dash >> end && dash == '-') {
            inside = at >= start && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return "";
}
