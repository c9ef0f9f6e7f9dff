#pragma once
// What happened during a run, gathered from the messages the core showed and from the
// console host's own answers, and the exit code it comes to.
#include <mutex>
#include <string>

class RunOutcome {
public:
    // Every message the core shows passes through here.
    void NoteMessage(const std::string& text);
    void NoteWrongPassPhrase();
    void NoteCancelled();
    void NoteBadArchive();
    void NoteFailure();

    bool Failed() const;  // anything at all went wrong
    bool Cancelled() const;
    // The code for the run; completed says whether the command reached its end.
    int ExitCode(bool completed) const;

    // How a message of the core is classified.
    // Success: a text that says the run succeeded; the command line prints it only when
    // the run ends with exit code 0.
    enum class Kind { Information, Success, Failure, WrongPassPhrase, BadArchive, Cancelled, Retry };
    static Kind Classify(const std::string& text);

private:
    mutable std::mutex mutex_;
    bool failure_ = false;
    bool wrongPassPhrase_ = false;
    bool badArchive_ = false;
    bool cancelled_ = false;
};
