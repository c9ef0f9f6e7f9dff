/*
 * Gets the pass phrase either from the terminal each time it is asked, or once from a file or
 * descriptor. ReadFirstLine takes a single line through a LineBuffer that is wiped when done, and
 * it waits in short steps so an interrupt can cancel the read. PassPhraseSource::Given calls it on
 * first use and keeps the answer in given_, which the destructor wipes. ForNewArchive asks twice
 * and compares the two, for up to kNewPassPhraseRounds rounds. ForOpening asks only once.
 */
#include "passphrase_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interrupt.h"
#include "platform/fileio.h"
#include "platform/wipe.h"
#include "terminal.h"

namespace {

// The longest line accepted, in bytes; a longer line fails rather than being cut short.
constexpr size_t kMaxPassPhrase = 4096;
// How many mismatched enter/confirm pairs ForNewArchive allows before it gives up.
constexpr int kNewPassPhraseRounds = 3;

PassPhraseAnswer Failure(std::string error) {
    PassPhraseAnswer a;
    a.status = PassPhraseStatus::Failed;
    a.error = std::move(error);
    return a;
}

PassPhraseAnswer Cancelled() {
    PassPhraseAnswer a;
    a.status = PassPhraseStatus::Cancelled;
    return a;
}

PassPhraseAnswer NoTerminal() {
    return Failure(
        "no terminal to ask for the pass phrase: give it with --passphrase-file FILE or "
        "--passphrase-fd N");
}

// What was read from the source and not yet looked at; wiped when done.
class LineBuffer {
public:
    // The buffer can hold pass-phrase bytes, so it is cleared before the object's stack space is
    // released.
    ~LineBuffer() { plat::WipeBytes(bytes_, sizeof bytes_); }
    // A file is read in blocks (the position is put back after the line later); anything
    // else a byte at a time, so that nothing past the line is taken from a pipe.
    explicit LineBuffer(int fd) : fd_(fd), seekable_(::lseek(fd, 0, SEEK_CUR) >= 0) {}
    bool Empty() const { return next_ == filled_; }
    // -1 on a failed read (errno), 0 at the end, else the bytes now held.
    ssize_t Fill() {
        // A seekable file is read up to 512 bytes at a time. A pipe or terminal is read one byte
        // at a time, because bytes read past the newline could not be given back.
        const ssize_t n = ::read(fd_, bytes_, seekable_ ? sizeof bytes_ : 1);
        // A read that returns 0 or -1 leaves filled_ at 0, so Empty stays true and Take is never
        // reached on stale bytes.
        filled_ = n > 0 ? static_cast<size_t>(n) : 0;
        next_ = 0;
        return n;
    }
    char Take() { return bytes_[next_++]; }
    // Leaves a file positioned just after what was taken, as byte-by-byte reading would.
    void GiveBackUnread() {
        // Example: 512 bytes filled and the newline taken at index 9, so next_ is 10. The call
        // seeks back 502 bytes, and the file offset ends just after the newline.
        if (seekable_ && !Empty()) ::lseek(fd_, -static_cast<off_t>(filled_ - next_), SEEK_CUR);
        next_ = filled_;
    }

private:
    const int fd_;
    const bool seekable_;
    char bytes_[512];
    size_t filled_ = 0, next_ = 0;
};

}  // namespace

PassPhraseAnswer ReadFirstLine(int fd, const std::string& origin) {
    std::string line;
    // Reserved so the pushes up to the limit never reallocate and leave a freed copy of a partial
    // pass phrase behind.
    line.reserve(kMaxPassPhrase + 2);
    LineBuffer buffer(fd);
    // Every failure after reading starts wipes what was gathered and puts the file back just after
    // the last byte taken.
    auto fail = [&](std::string error) {
        WipeString(line);
        buffer.GiveBackUnread();
        return Failure(std::move(error));
    };
    for (;;) {
        if (buffer.Empty()) {
            // A writer that never comes must not keep Ctrl-C from working.
            if (plat::WaitForInput(fd, 200) == 0 || Interrupted()) {
                // A timeout with no interrupt waits again. An interrupt, whether it is seen after
                // a timeout or after input arrives, cancels the read and wipes the partial line.
                if (!Interrupted()) continue;
                WipeString(line);
                return Cancelled();
            }
            const ssize_t n = buffer.Fill();
            // A read broken by a signal is retried. Any other error fails with the system's
            // message.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail("cannot read the pass phrase from " + origin + ": " + std::strerror(errno));
            // End of input ends the line just as a newline does, so a file with no final newline
            // still gives its contents.
            if (n == 0) break;
        }
        const char c = buffer.Take();
        if (c == '\n') break;
        if (c == '\0') return fail("the pass phrase from " + origin + " holds a NUL byte");
        // The check runs before the push, so exactly kMaxPassPhrase bytes are accepted and the
        // next byte fails. A trailing '\r' counts toward the limit.
        if (line.size() >= kMaxPassPhrase)
            return fail("the pass phrase from " + origin + " is longer than " + std::to_string(kMaxPassPhrase) +
                        " bytes");
        line.push_back(c);
    }
    buffer.GiveBackUnread();
    // Only one '\r' is removed, so "ab\r\n" gives "ab". An empty file and a file that starts with
    // a newline both fail on the next line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return Failure("the pass phrase from " + origin + " is empty");
    PassPhraseAnswer a;
    a.status = PassPhraseStatus::Ok;
    // swap moves the bytes into the answer, and line is left empty with nothing to wipe.
    a.passPhrase.swap(line);
    return a;
}

PassPhraseSource::PassPhraseSource(PassPhraseOrigin origin, std::string file, int fd,
                                   Terminal& terminal)
    : origin_(origin), file_(std::move(file)), fd_(fd), terminal_(terminal) {}

PassPhraseSource::~PassPhraseSource() {
    WipeString(given_.passPhrase);
}

PassPhraseAnswer PassPhraseSource::Given() {
    // read_ is set before reading, so a failed read is cached too. Later calls return the same
    // failure without opening the file again.
    if (!read_) {
        read_ = true;
        if (origin_ == PassPhraseOrigin::File) {
            const int fd = plat::OpenForReading(file_);
            if (fd < 0) {
                given_ = Failure("cannot open the pass-phrase file " + file_ + ": " + std::strerror(errno));
            } else {
                given_ = ReadFirstLine(fd, "the file " + file_);
                // Only the descriptor opened here is closed; the descriptor given as fd_ stays
                // open.
                plat::CloseFile(fd);
            }
        } else {
            given_ = ReadFirstLine(fd_, "descriptor " + std::to_string(fd_));
        }
    }
    // Each call returns a copy, and given_ itself stays until the destructor wipes it.
    return given_;
}

PassPhraseAnswer PassPhraseSource::FromTerminal(const std::string& prompt) {
    if (!terminal_.Available()) return NoTerminal();
    for (;;) {
        std::string typed;
        switch (terminal_.ReadSecret(prompt, typed)) {
            case TerminalRead::Line:
                break;
            case TerminalRead::EndOfInput:
            case TerminalRead::Interrupted:
                // End of input with nothing typed, and an interrupt, both count as the person
                // cancelling.
                return Cancelled();
            case TerminalRead::Failed:
                return Failure("cannot read the pass phrase from the terminal");
        }
        // An empty line is refused and asked for again, with no limit on how many times.
        if (typed.empty()) {
            terminal_.Say("The pass phrase must not be empty.\n");
            continue;
        }
        PassPhraseAnswer a;
        a.status = PassPhraseStatus::Ok;
        a.passPhrase.swap(typed);
        return a;
    }
}

PassPhraseAnswer PassPhraseSource::ForNewArchive() {
    // Without a terminal there is nothing to confirm, so a new archive and an opened one both get
    // the same cached first line.
    if (!Interactive()) return Given();
    for (int round = 0; round < kNewPassPhraseRounds; ++round) {
        PassPhraseAnswer first = FromTerminal("Enter Pass phrase: ");
        // A cancel or failure at the first prompt is returned as it is.
        if (first.status != PassPhraseStatus::Ok) return first;
        PassPhraseAnswer second = FromTerminal("Confirm Pass phrase: ");
        if (second.status != PassPhraseStatus::Ok) {
            // The first entry is wiped before the second prompt's cancel or failure is returned.
            WipeString(first.passPhrase);
            return second;
        }
        const bool same = first.passPhrase == second.passPhrase;
        // The confirming copy is always wiped. The first copy is returned on a match and wiped
        // otherwise.
        WipeString(second.passPhrase);
        if (same) return first;
        WipeString(first.passPhrase);
        terminal_.Say("The two pass phrases differ.\n");
    }
    // Reached only after every round has ended in a mismatch.
    return Failure("the two pass phrases differed " + std::to_string(kNewPassPhraseRounds) + " times");
}

PassPhraseAnswer PassPhraseSource::ForOpening() {
    // A wrong pass phrase is not asked for again here; one call is one attempt.
    if (!Interactive()) return Given();
    return FromTerminal("Enter Pass-phrase: ");
}
