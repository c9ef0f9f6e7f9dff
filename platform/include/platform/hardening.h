#pragma once
// Keeping secrets out of core files and swap, and the start-up steps every program of the
// suite takes in main() before anything else runs.
#include <cstddef>

namespace plat {

// No core file and no ptrace attach by other processes of the user (PR_SET_DUMPABLE 0),
// and the file-creation mask read while the program is still single-threaded. Call first
// thing in main().
void HardenProcess();

// Reads the umask with umask() itself (which sets it, so it is set back at once). Safe only
// while no other thread creates files: HardenProcess calls it at start.
void CaptureUmaskAtStart();

// Marks the pages holding [data, data + size) to be left out of core files. Best effort:
// false when the system refused.
bool KeepOutOfCoreDumps(const void* data, size_t size);

// Zero-filled memory of its own pages, left out of core files and locked in memory where
// the system allows; wiped before it is given back.
class SecretPages {
public:
    explicit SecretPages(size_t size);
    ~SecretPages();
    SecretPages(const SecretPages&) = delete;
    SecretPages& operator=(const SecretPages&) = delete;

    void* Data() const { return data_; }
    size_t Size() const { return size_; }
    // True when the pages are excluded from core files.
    bool Excluded() const { return excluded_; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;
    bool excluded_ = false;
    bool locked_ = false;
};

}  // namespace plat
