#pragma once
// An input file that another thread is still writing: a caller registers, for its own
// thread, the input's final length (negative while it is not known yet). Until the file
// holds that many bytes its end means "more is coming", and the reads wait for it; nothing
// beyond that length is read. A writer that stops short is ended by the cancel flag.
#include <sys/types.h>

#include <cstddef>

namespace compression {

// Registers finalLength for the calling thread (nullptr clears it).
void SetThreadInputFollow(const long long* finalLength);
// True when the calling thread registered a final length.
bool FollowingInput();

// Reads a call's input, following it where the calling thread registered a final length.
class InputReader {
public:
    explicit InputReader(int fd);
    // As ReadSome: the count read, 0 at the input's end, -1 on a read error or when the
    // thread's cancel flag was raised while waiting (CancelRequested tells).
    ssize_t Read(unsigned char* buffer, size_t size);

private:
    int fd_;
    const long long* finalLength_;
    long long consumed_ = 0;
};

}  // namespace compression
