#pragma once
// An input file that another thread is still writing: a caller registers, for its own
// thread, the input's final length (negative while it is not known yet). Until the file
// holds that many bytes its end means "more is coming", and the reads wait for it; nothing
// beyond that length is read. A writer that stops short is ended by the cancel flag.

#include <cstddef>
#include <cstdio>

namespace vaskorn {

// Registers finalLength for the calling thread (nullptr clears it).
void SetThreadInputFollow(const long long* finalLength);

enum class ReadEnd { More, End, Failed, Stopped };

// Reads a call's input, following it where the calling thread registered a final length.
class InputReader {
public:
    explicit InputReader(std::FILE* file);
    // Fills up to size bytes and stops short only at the input's end; *got is the count.
    // End at the end of the input, Failed on a read error, Stopped when the thread's cancel
    // flag was raised while waiting.
    ReadEnd Fill(unsigned char* buffer, size_t size, size_t* got);

private:
    std::FILE* file_;
    const long long* finalLength_;
    long long consumed_ = 0;
};

}  // namespace vaskorn
