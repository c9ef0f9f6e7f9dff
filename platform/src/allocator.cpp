/*
 * Raises glibc malloc's mmap and trim thresholds so freed memory stays reusable.
 */
#include "platform/allocator.h"

#include <malloc.h>

namespace plat {

void KeepFreedMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
}

}  // namespace plat
