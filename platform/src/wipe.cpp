/*
 * Clears memory with explicit_bzero, which the compiler may not optimize away.
 */
#include "platform/wipe.h"

#include <string.h>

namespace plat {

void WipeBytes(void* bytes, size_t size) { explicit_bzero(bytes, size); }

}  // namespace plat
