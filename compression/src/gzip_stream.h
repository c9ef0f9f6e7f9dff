#pragma once
// Streaming gzip (RFC 1952) through fixed buffers: memory does not grow with the file.
// Both stop with kStopped between buffers once the thread's cancel flag is raised.
#include "result_codes.h"

namespace compression {

class StagedOutput;

// Compresses everything read from inFd into one gzip member (level 6).
Result GzipCompress(int inFd, StagedOutput& out);

// Uncompresses a gzip file of one or more members. Anything that is not a complete,
// intact sequence of members (bad header, CRC or length mismatch, early end, trailing
// bytes that do not form another member) is kCorruptInput.
Result GzipUncompress(int inFd, StagedOutput& out);

}  // namespace compression
