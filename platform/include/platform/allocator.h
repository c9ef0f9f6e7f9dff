#pragma once
// How the C library's allocator gives memory back, tuned for runs of many small files.

namespace plat {

// Keeps freed memory of the heap for reuse instead of handing it back to the system after
// every file (and taking it again, zero-filled, for the next one): buffers of up to 4 MiB
// come from the heap, which is trimmed only when 16 MiB lie free at its top. Call once at
// start, before any thread runs.
void KeepFreedMemoryForReuse();

}  // namespace plat
