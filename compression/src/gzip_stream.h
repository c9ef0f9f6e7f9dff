#pragma once
// Streaming gzip (RFC 1952) through fixed buffers: memory does not grow with the file.
// Both stop with kStopped between buffers once the thread's cancel flag is raised.
#include <cstddef>

#include "result_codes.h"

namespace compression {

class StagedOutput;

// The gzip header's OS byte (Unix) on every system, so that a file compresses to the same
// bytes wherever it is compressed.
constexpr unsigned char kGzipOsByte = 3;

// Data whose quick sample does not shrink (random or already compressed) is stored, not
// deflated: level 6 would spend most of its time there only to choose stored blocks.
constexpr int kStoredLevel = 0;
// True when quick deflates of a few samples of data each save less than 2%.
bool Incompressible(const unsigned char* data, size_t length);

// Compresses everything read from inFd into one gzip member (level 6; stored where a
// piece of the input is incompressible).
Result GzipCompress(int inFd, StagedOutput& out);

// Uncompresses a gzip file of one or more members. Anything that is not a complete,
// intact sequence of members (bad header, CRC or length mismatch, early end, trailing
// bytes that do not form another member) is kCorruptInput.
Result GzipUncompress(int inFd, StagedOutput& out);

}  // namespace compression
