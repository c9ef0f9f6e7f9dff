#pragma once
// The flag a caller may register for its own thread before an engine call: the call looks
// at it between buffers and stops when it is nonzero.

namespace vaskorn {

// Registers flag for the calling thread (nullptr clears it).
void SetThreadCancelFlag(const int* flag);
// True when the calling thread's registered flag is nonzero.
bool CancelRequested();

}  // namespace vaskorn
