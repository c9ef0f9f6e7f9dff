/*
 * Adapts OpeningReport to the console and gives commands their way of opening an archive.
 * OpenForCommand checks the file with ArchiveFileIsThere, then opens it through OpenArchive with a
 * ConsoleOpening. That report reads pass phrases from the PassPhraseSource under the terminal lock
 * and records failures in the ConsoleCallback. A pass phrase that could not be read from its
 * source is remembered, so the cancelled outcome it leads to is reported as a failure instead.
 */
#include "console_opening.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "console_callback.h"
#include "passphrase_source.h"
#include "terminal.h"

namespace {

// Tries allowed when a person types the pass phrase.
constexpr int TERMINAL_ATTEMPTS = 3;

}  // namespace

ConsoleOpening::ConsoleOpening(ConsoleCallback& console, UiHost& ui, PassPhraseSource& passPhrase)
    : OpeningReport(ui), console_(console), passPhrase_(passPhrase) {}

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
            // The run is marked cancelled and the open is told that no pass phrase came.
            return false;
        case PassPhraseStatus::Failed:
            passPhraseUnreadable_ = true;
            console_.Fail(answer.error);
            return false;
    }
    return false;
}

void ConsoleOpening::Failed(const OperationFailure& failure) {
    console_.Report(failure, std::string());
    OpeningReport::Failed(failure);
}

bool ArchiveFileIsThere(const std::string& archivePath, ConsoleCallback& console) {
    struct stat st {};
    if (::stat(archivePath.c_str(), &st) != 0) {
        console.Fail("cannot open " + archivePath + ": " + std::strerror(errno));
        return false;
    }
    // Folders, devices and other non-regular files are refused before the engine reads them.
    if (!S_ISREG(st.st_mode)) {
        console.Fail(archivePath + " is not a file");
        return false;
    }
    return true;
}

OpenOutcome OpenForCommand(const std::string& archivePath, CEngineBindings& engine, CPayloadArchive& archive,
                           ConsoleCallback& console, UiHost& ui, PassPhraseSource& passPhrase) {
    if (!ArchiveFileIsThere(archivePath, console)) return OpenOutcome{};
    OpenRequest request;
    request.archivePath = archivePath;
    // Without a terminal the same pass phrase again would only be wrong again.
    request.passPhraseAttempts = passPhrase.Interactive() ? TERMINAL_ATTEMPTS : 1;
    ConsoleOpening opening(console, ui, passPhrase);
    OpenOutcome outcome = OpenArchive(request, engine, archive, opening);
    // When a pass phrase file cannot be read, AskPassPhrase returns false and the open ends
    // Cancelled; this turns it into Failed, so the exit code is a failure rather than cancelled.
    if (outcome.result == OperationResult::Cancelled && opening.PassPhraseUnreadable())
        outcome.result = OperationResult::Failed;
    return outcome;
}
