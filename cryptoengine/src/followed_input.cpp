#include "followed_input.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "cancel_flag.h"

namespace vaskorn {

namespace {

thread_local const long long* g_finalLength = nullptr;

// The writer's pace is unknown: a short pause between looks at the file's end.
void PauseForWriter() {
#ifdef _WIN32
    Sleep(1);
#else
    const timespec pause{0, 1000 * 1000};
    nanosleep(&pause, nullptr);
#endif
}

}  // namespace

void SetThreadInputFollow(const long long* finalLength) { g_finalLength = finalLength; }

InputReader::InputReader(std::FILE* file) : file_(file), finalLength_(g_finalLength) {}

ReadEnd InputReader::Fill(unsigned char* buffer, size_t size, size_t* got) {
    *got = 0;
    while (*got < size) {
        // Read before the attempt: bytes written before the length was set are in the file.
        const long long final = finalLength_ ? __atomic_load_n(finalLength_, __ATOMIC_ACQUIRE) : -1;
        size_t want = size - *got;
        if (finalLength_ && final >= 0) {
            if (consumed_ >= final) return ReadEnd::End;
            if (static_cast<unsigned long long>(final - consumed_) < want) want = static_cast<size_t>(final - consumed_);
        }
        const size_t n = std::fread(buffer + *got, 1, want, file_);
        *got += n;
        consumed_ += static_cast<long long>(n);
        if (n == want) continue;
        if (std::ferror(file_)) return ReadEnd::Failed;
        if (!finalLength_) return ReadEnd::End;
        std::clearerr(file_);
        if (CancelRequested()) return ReadEnd::Stopped;
        if (n == 0) PauseForWriter();
    }
    return ReadEnd::More;
}

}  // namespace vaskorn
