#include "platform/processors.h"

#include <windows.h>

namespace plat {

int UsableProcessorCount() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int count = 0;
        for (; process; process &= process - 1) ++count;
        return count;
    }
    // No mask: the process spans several processor groups.
    return static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
}

}  // namespace plat
