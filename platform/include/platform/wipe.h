#pragma once
// Overwriting secrets in memory so that the compiler cannot leave the write out.
#include <cstddef>

namespace plat {

void WipeBytes(void* bytes, size_t size);

}  // namespace plat
