/*
 * Keeps, per thread, a pointer to the final length of an input that is still being written. Each
 * InputReader copies that pointer when it is built, so the registration must come before the
 * reader is created. At the current end of file, reads pause and retry until the final length is
 * reached or the cancel flag is raised.
 */
#include "followed_input.h"

#include "cancel_flag.h"
#include "file_io.h"

namespace compression {

namespace {
thread_local const long long* g_finalLength = nullptr;
}  // namespace

void SetThreadInputFollow(const long long* finalLength) { g_finalLength = finalLength; }

bool FollowingInput() { return g_finalLength != nullptr; }

InputReader::InputReader(int fd) : fd_(fd), finalLength_(g_finalLength) {}

ssize_t InputReader::Read(unsigned char* buffer, size_t size) {
    if (!finalLength_) return ReadSome(fd_, buffer, size);
    for (;;) {
        // Read before the attempt: bytes written before the length was set are in the file.
        const long long final = __atomic_load_n(finalLength_, __ATOMIC_ACQUIRE);
        size_t want = size;
        if (final >= 0) {
            if (consumed_ >= final) return 0;
            // This caps the read at what remains: with final 100, consumed 90 and size 64, the
            // read asks for 10.
            if (static_cast<unsigned long long>(final - consumed_) < want) want = static_cast<size_t>(final - consumed_);
        }
        const ssize_t got = ReadSome(fd_, buffer, want);
        if (got > 0) consumed_ += got;
        if (got != 0) return got;
        if (CancelRequested()) return -1;
        PauseForWriter();
    }
}

}  // namespace compression
