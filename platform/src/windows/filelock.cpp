/*
 * Takes and releases an exclusive lock on the whole file behind a C run-time descriptor, from
 * offset 0 over the largest length the lock call accepts. With wait false, a lock already held
 * makes the call fail at once instead of blocking.
 */
#include "platform/filelock.h"

#include <io.h>
#include <windows.h>

namespace plat {

namespace {

HANDLE HandleOf(int fd) {
    const intptr_t handle = _get_osfhandle(fd);
    return handle == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

}  // namespace

bool LockWholeFile(int fd, bool wait) {
    const HANDLE file = HandleOf(fd);
    if (file == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED from{};  // offset 0, the whole range after it
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &from) != 0;
}

void UnlockWholeFile(int fd) {
    const HANDLE file = HandleOf(fd);
    if (file == INVALID_HANDLE_VALUE) return;
    OVERLAPPED from{};
    // The range must match the one locked, offset 0 and the same length, or nothing is unlocked.
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &from);
}

}  // namespace plat
