/*
 * Clears memory with SecureZeroMemory, which the compiler may not optimize away.
 */
#include "platform/wipe.h"

#include <windows.h>

namespace plat {

void WipeBytes(void* bytes, size_t size) { SecureZeroMemory(bytes, size); }

}  // namespace plat
