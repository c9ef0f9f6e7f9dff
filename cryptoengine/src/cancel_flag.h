#pragma once
// The flag a caller may register for its own thread before an engine call: the call looks
// at it between buffers and stops when it is nonzero.

namespace vaskorn {

// Registers flag for the calling thread (nullptr clears it).
void SetThreadCancelFlag(const int* flag);
// The calling thread's registered flag (nullptr when none), for threads working for it.
const int* ThreadCancelFlag();
// True when flag is registered and nonzero.
bool IsRaised(const int* flag);
// True when the calling thread's registered flag is nonzero.
bool CancelRequested();

}  // namespace vaskorn
