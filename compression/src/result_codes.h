#pragma once
// Results of DllCallCompress, DllCallCompressInto and DllCallUnCompress: 0 on success, negative on failure.

namespace compression {

enum Result : int {
    kOk = 0,
    kCannotOpen = -1,    // bad argument, missing or unreadable input, output not creatable
    kCorruptInput = -2,  // not gzip, damaged or truncated
    kIoFailure = -3,     // read, write or rename failed
    kOutOfMemory = -4,
    kInternalError = -5,  // the compression library refused a call
    kStopped = -6,        // the calling thread's cancel flag was raised; nothing is left behind
};

}  // namespace compression
