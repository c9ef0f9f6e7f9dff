#pragma once
// CBC decryption of a large buffer on several threads. Each plaintext block depends only on
// its own ciphertext block and the one before it, so the buffer is cut into pieces that
// start from the ciphertext block preceding them; the output equals the serial chain's.
#include <cstddef>
#include <cstdint>

#include "des_cbc_chain.h"

namespace vaskorn {

// Ciphertext a decryption reads and decrypts at a time: the memory it holds, whatever the
// file size.
constexpr size_t kDecryptBatchSize = 2 * 1024 * 1024;
// Below twice this length a buffer is decrypted on the calling thread alone.
constexpr size_t kMinParallelPiece = 64 * 1024;
// Threads used at most, whatever the processor count.
constexpr unsigned kMaxDecryptThreads = 8;

// Processors this process may run on, between 1 and kMaxDecryptThreads.
unsigned DecryptThreadCount();

// Decrypts length bytes (whole blocks) in place, continuing the chain from iv, and leaves
// in iv the last ciphertext block so the next buffer carries on. Up to `threads` threads
// are started and joined inside the call; a thread that cannot be started leaves its piece
// to the calling thread. Every thread looks at cancelFlag (when given) between 64 KiB
// stretches and gives up once it is nonzero: false then, and the buffer is partly
// decrypted.
bool DecryptCbcInPlace(DesAlgorithm algorithm, const uint8_t* key, uint8_t iv[kDesBlockSize],
                       uint8_t* data, size_t length, unsigned threads, const int* cancelFlag = nullptr);

}  // namespace vaskorn
