#pragma once
// How many processors this process may run on.

namespace plat {

// The processors in the process's affinity (POSIX: sched_getaffinity; Windows: the
// process's affinity mask, or the active processors of every group when it has none);
// 0 when the system does not say.
int UsableProcessorCount();

}  // namespace plat
