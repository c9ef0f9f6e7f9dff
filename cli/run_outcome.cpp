/*
 * Turns the texts of the core's messages into outcome flags, and those flags into an exit code.
 * Classify first compares a text exactly with the known messages, then compares its ending with
 * the informational texts, and treats anything else as a failure. Each Note method sets its flag
 * under mutex_, so messages may arrive from several threads.
 */
#include "run_outcome.h"

#include "exit_codes.h"

namespace {

struct KnownMessage {
    const char* text;
    RunOutcome::Kind kind;
};

// The core's messages that say more than "something failed".
const KnownMessage kKnownMessages[] = {
    {"Archive has been successfully Modified", RunOutcome::Kind::Success},
    {"file(s) exteracted successfully", RunOutcome::Kind::Success},
    {"Incorrect passphrase,Please try again", RunOutcome::Kind::Retry},
    {"Sorry,Incorrect passphrase", RunOutcome::Kind::WrongPassPhrase},
    {"Not a valid Encrypted File", RunOutcome::Kind::BadArchive},
    {"File had been corrupted", RunOutcome::Kind::BadArchive},
    {"Archive contains No files Inside", RunOutcome::Kind::BadArchive},
    {"Corrupted File..", RunOutcome::Kind::BadArchive},
    {"Couldn't Decrypt this File", RunOutcome::Kind::BadArchive},
    {"Process canceled by user..", RunOutcome::Kind::Cancelled},
    {"Execution canceled by user..", RunOutcome::Kind::Cancelled},
};

// Messages that end like this tell what was left out of a run that goes on.
const char* const kInformationEndings[] = {
    "not stored: an archive keeps the contents and names of files only.",
    "has other links; its data was not overwritten",
};

bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

RunOutcome::Kind RunOutcome::Classify(const std::string& text) {
    // The comparison is exact and case-sensitive over the whole text; a known message with
    // anything added falls through.
    for (const auto& known : kKnownMessages)
        if (text == known.text) return known.kind;
    for (const char* ending : kInformationEndings)
        if (EndsWith(text, ending)) return Kind::Information;
    // Any message that is not recognised counts as a failure.
    return Kind::Failure;
}

void RunOutcome::NoteMessage(const std::string& text) {
    switch (Classify(text)) {
        case Kind::Information:
        case Kind::Success:
        // These kinds set no flag. A Retry leaves the run undecided until the final outcome is
        // known.
        case Kind::Retry:
            break;
        case Kind::Failure: NoteFailure(); break;
        case Kind::WrongPassPhrase: NoteWrongPassPhrase(); break;
        case Kind::BadArchive: NoteBadArchive(); break;
        case Kind::Cancelled: NoteCancelled(); break;
    }
}

void RunOutcome::NoteWrongPassPhrase() {
    std::lock_guard<std::mutex> lock(mutex_);
    wrongPassPhrase_ = true;
}

void RunOutcome::NoteCancelled() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
}

void RunOutcome::NoteBadArchive() {
    std::lock_guard<std::mutex> lock(mutex_);
    badArchive_ = true;
}

void RunOutcome::NoteFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = true;
}

bool RunOutcome::Failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_ || wrongPassPhrase_ || badArchive_ || cancelled_;
}

bool RunOutcome::Cancelled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

int RunOutcome::ExitCode(bool completed) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The order sets the precedence: cancelled, then wrong pass phrase, then bad archive, then
    // general failure. Example: a cancel noted after a damaged archive gives 5.
    if (cancelled_) return EXIT_CANCELLED;
    if (wrongPassPhrase_) return EXIT_WRONG_PASSPHRASE;
    if (badArchive_) return EXIT_BAD_ARCHIVE;
    // A run with no flag set that did not reach its end still gives 1.
    if (failure_ || !completed) return EXIT_FAILURE_GENERAL;
    return EXIT_OK;
}
