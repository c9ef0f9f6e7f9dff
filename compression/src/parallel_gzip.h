#pragma once
// One standard gzip member made on several threads: the input is cut into blocks, each
// deflated on its own with the 32 KiB before it as dictionary, and the raw deflate pieces
// are joined between one header and one trailer. Memory is bounded by one round of blocks.
#include <cstddef>

#include "result_codes.h"

namespace compression {

class StagedOutput;

// Input deflated by one task.
constexpr size_t kParallelBlockSize = 128 * 1024;
// Blocks read, deflated and written per round.
constexpr size_t kBlocksPerRound = 32;
// Smaller files keep the single-threaded path.
constexpr long long kParallelThreshold = 1024 * 1024;
// Threads used at most, whatever the processor count.
constexpr unsigned kMaxCompressionThreads = 8;

// Processors this process may run on, between 1 and kMaxCompressionThreads.
unsigned CompressionThreadCount();

// Compresses everything read from inFd at level 6 with up to `threads` threads; kStopped
// between rounds once the calling thread's cancel flag is raised.
Result GzipCompressParallel(int inFd, StagedOutput& out, unsigned threads);

}  // namespace compression
