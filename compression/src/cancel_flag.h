#pragma once
// The flag a caller may register for its own thread before a call of the component: the
// call looks at it between buffers and stops (kStopped) when it is nonzero.

namespace compression {

// Registers flag for the calling thread (nullptr clears it).
void SetThreadCancelFlag(const int* flag);
// True when the calling thread's registered flag is nonzero.
bool CancelRequested();

}  // namespace compression
