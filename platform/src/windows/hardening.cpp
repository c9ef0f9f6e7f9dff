// platform/hardening.h on Windows: secret pages are locked into memory with VirtualLock;
// a crash shows no dialog and the system's error reporting is asked to take no dump.
#include "platform/hardening.h"

#include <windows.h>

#include <new>

namespace plat {

void CaptureUmaskAtStart() {}  // Windows has no file-creation mask: access comes from folders

void HardenProcess() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX); }

// Windows offers no per-range exclusion from crash dumps to ordinary programs.
bool KeepOutOfCoreDumps(const void*, size_t) { return false; }

SecretPages::SecretPages(size_t size) : size_(size) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize ? system.dwPageSize : 4096;
    mapped_ = (size + page - 1) / page * page;
    if (mapped_ == 0) mapped_ = page;
    data_ = VirtualAlloc(nullptr, mapped_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);  // zero-filled
    if (!data_) throw std::bad_alloc();
    // Locked pages are never written to the paging file.
    locked_ = VirtualLock(data_, mapped_) != 0;
    excluded_ = false;
}

SecretPages::~SecretPages() {
    SecureZeroMemory(data_, mapped_);
    if (locked_) VirtualUnlock(data_, mapped_);
    VirtualFree(data_, 0, MEM_RELEASE);
}

}  // namespace plat
