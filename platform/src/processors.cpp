/*
 * Counts processors this process may run on; 0 if unreadable.
 */
#include "platform/processors.h"

#include <sched.h>

namespace plat {

int UsableProcessorCount() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

}  // namespace plat
