// platform/readoffsets.h on Windows: the system tells no other thread's file offsets
// without a descriptor that may be closed under the asker, so nothing is seen while a
// call runs (-1); the watcher's Finish() still reports the whole file.
#include "platform/readoffsets.h"

namespace plat {

int64_t LargestReadOffset(uint64_t, uint64_t) { return -1; }

}  // namespace plat
