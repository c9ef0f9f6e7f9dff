#include "console_opening.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "bindings/changemessages.h"
#include "console_callback.h"
#include "passphrase_source.h"
#include "terminal.h"

namespace {

constexpr char NOT_AN_ARCHIVE_TEXT[] = "Not a valid Encrypted File";
constexpr char NO_FILES_TEXT[] = "Archive contains No files Inside";
constexpr char CORRUPTED_TEXT[] = "Corrupted File..";
constexpr char READ_FAILED_TEXT[] = "Internal Error..";
constexpr char TRY_AGAIN_TEXT[] = "Incorrect passphrase,Please try again";
constexpr char FINAL_WRONG_TEXT[] = "Sorry,Incorrect passphrase";
constexpr int TERMINAL_ATTEMPTS = 3;

}  // namespace

ConsoleOpening::ConsoleOpening(ConsoleCallback& console, PassPhraseSource& passPhrase)
    : console_(console), passPhrase_(passPhrase) {}

const std::atomic<int>* ConsoleOpening::StopFlag() const { return console_.StopFlag(); }

bool ConsoleOpening::AskPassPhrase(std::string& passPhrase) {
    const auto terminal = console_.HoldTerminal();
    PassPhraseAnswer answer = passPhrase_.ForOpening();
    switch (answer.status) {
        case PassPhraseStatus::Ok:
            passPhrase = answer.passPhrase;
            WipeString(answer.passPhrase);
            return true;
        case PassPhraseStatus::Cancelled:
            console_.NoteCancelled();
            return false;
        case PassPhraseStatus::Failed:
            passPhraseUnreadable_ = true;
            console_.Fail(answer.error);
            return false;
    }
    return false;
}

void ConsoleOpening::WrongPassPhrase(int attempt, int attempts) {
    console_.Say(attempt < attempts ? TRY_AGAIN_TEXT : FINAL_WRONG_TEXT);
}

void ConsoleOpening::Failed(const OperationFailure& failure) {
    std::string text;
    switch (failure.kind) {
        case FailureKind::ArchiveUnreadable:
            // A file that cannot be read is not damaged: the message says which file and why.
            text = (step_ == OpenStep::Tail ? std::string(READ_FAILED_TEXT) + "\n" : std::string()) +
                   UnreadableArchiveText(failure.path, failure.systemError);
            break;
        case FailureKind::NotAnArchive: text = NOT_AN_ARCHIVE_TEXT; break;
        case FailureKind::ArchiveDamaged:
            // The engine has said so about the fingerprint.
            if (step_ != OpenStep::Fingerprint) text = CORRUPTED_TEXT;
            break;
        case FailureKind::ArchiveEmpty: text = NO_FILES_TEXT; break;
        default: break;  // the bindings have said their own text
    }
    console_.Report(failure, text);
}

bool ArchiveFileIsThere(const std::string& archivePath, ConsoleCallback& console) {
    struct stat st {};
    if (::stat(archivePath.c_str(), &st) != 0) {
        console.Fail("cannot open " + archivePath + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        console.Fail(archivePath + " is not a file");
        return false;
    }
    return true;
}

OpenOutcome OpenForCommand(const std::string& archivePath, CEngineBindings& engine, CPayloadArchive& archive,
                           ConsoleCallback& console, PassPhraseSource& passPhrase) {
    if (!ArchiveFileIsThere(archivePath, console)) return OpenOutcome{};
    OpenRequest request;
    request.archivePath = archivePath;
    // Without a terminal the same pass phrase again would only be wrong again.
    request.passPhraseAttempts = passPhrase.Interactive() ? TERMINAL_ATTEMPTS : 1;
    ConsoleOpening opening(console, passPhrase);
    OpenOutcome outcome = OpenArchive(request, engine, archive, opening);
    if (outcome.result == OperationResult::Cancelled && opening.PassPhraseUnreadable())
        outcome.result = OperationResult::Failed;
    return outcome;
}
