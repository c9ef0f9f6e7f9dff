/*
 * Hardens the process: captures the umask once at start, marks the process non-dumpable, and keeps
 * secret memory out of core dumps. SecretPages maps whole anonymous pages, excludes them from
 * dumps, tries to lock them in RAM, and on destruction zeroes, unlocks and unmaps them.
 */
#include "platform/hardening.h"

#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "umask_capture.h"

namespace plat {
namespace {

size_t PageSize() {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 4096;
}

void Wipe(void* data, size_t size) {
    // Writing through volatile keeps the zeroing before munmap from being dropped as a dead store.
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}

}  // namespace

void CaptureUmaskAtStart() {
    // umask can only be read by setting it, so 077 is briefly in force before the old mask goes
    // back.
    const mode_t mask = umask(077);
    umask(mask);
    internal::RememberUmask(static_cast<unsigned>(mask));
}

void HardenProcess() {
    CaptureUmaskAtStart();
    // Non-dumpable also stops core dumps and ptrace attachment by unprivileged processes of the
    // same user.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

bool KeepOutOfCoreDumps(const void* data, size_t size) {
    if (!data || size == 0) return false;
    const uintptr_t page = PageSize();
    // Rounded out to whole pages: with 4096-byte pages, 100 bytes at 0x1ff0 cover 0x1000 up to
    // 0x3000.
    const uintptr_t start = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size + page - 1) & ~(page - 1);
    return madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTDUMP) == 0;
}

SecretPages::SecretPages(size_t size) : size_(size) {
    const size_t page = PageSize();
    mapped_ = (size + page - 1) / page * page;
    // A zero size still maps one page, so data_ is always a real mapping.
    if (mapped_ == 0) mapped_ = page;
    void* mapped = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    data_ = mapped;
    excluded_ = madvise(data_, mapped_, MADV_DONTDUMP) == 0;
    locked_ = mlock(data_, mapped_) == 0;  // may exceed RLIMIT_MEMLOCK: then only excluded
}

SecretPages::~SecretPages() {
    Wipe(data_, mapped_);
    if (locked_) munlock(data_, mapped_);
    munmap(data_, mapped_);
}

}  // namespace plat
