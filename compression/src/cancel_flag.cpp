#include "cancel_flag.h"

namespace compression {

namespace {
thread_local const int* g_cancelFlag = nullptr;
}  // namespace

void SetThreadCancelFlag(const int* flag) { g_cancelFlag = flag; }

const int* ThreadCancelFlag() { return g_cancelFlag; }

bool IsRaised(const int* flag) {
    // The flag is written by another thread while the call runs.
    return flag && __atomic_load_n(flag, __ATOMIC_RELAXED) != 0;
}

bool CancelRequested() { return IsRaised(g_cancelFlag); }

}  // namespace compression
