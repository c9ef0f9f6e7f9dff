#pragma once
// Where the pass phrase comes from: the terminal (typed without echo, twice for a new
// archive), the first line of a file, or the first line read from a descriptor. Never
// the command line.
#include <string>

#include "command_line.h"

class Terminal;

enum class PassPhraseStatus { Ok, Cancelled, Failed };

struct PassPhraseAnswer {
    PassPhraseStatus status = PassPhraseStatus::Failed;
    std::string passPhrase;
    std::string error;  // for Failed: what went wrong, one line
};

class PassPhraseSource {
public:
    PassPhraseSource(PassPhraseOrigin origin, std::string file, int fd, Terminal& terminal);
    ~PassPhraseSource();

    bool Interactive() const { return origin_ == PassPhraseOrigin::Terminal; }

    // For a new archive: typed twice on the terminal (asked again while they differ).
    PassPhraseAnswer ForNewArchive();
    // For an archive being opened: one attempt.
    PassPhraseAnswer ForOpening();

private:
    PassPhraseAnswer FromTerminal(const std::string& prompt);
    // File or descriptor, read once and kept for later questions.
    PassPhraseAnswer Given();

    PassPhraseOrigin origin_;
    std::string file_;
    int fd_;
    Terminal& terminal_;
    bool read_ = false;
    PassPhraseAnswer given_;
};

// The first line of the bytes read from fd, without its line end ("\n" or "\r\n"); reads
// no further than that line. Fails on a read error, a NUL byte or a line over the limit.
PassPhraseAnswer ReadFirstLine(int fd, const std::string& origin);
