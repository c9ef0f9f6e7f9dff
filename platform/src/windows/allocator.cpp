#include "platform/allocator.h"

namespace plat {

// The Windows heap keeps freed blocks for reuse by itself.
void KeepFreedMemoryForReuse() {}

}  // namespace plat
