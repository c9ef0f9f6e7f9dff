#pragma once
// The opening of an archive on the console: its failures in the words the main window
// uses, the pass phrase from its source (one attempt when no person can type another),
// and the archive's own checks before it is read.
#include <string>

#include "operations/open.h"

class ConsoleCallback;
class PassPhraseSource;

class ConsoleOpening : public OpenCallback {
public:
    ConsoleOpening(ConsoleCallback& console, PassPhraseSource& passPhrase);

    void Entering(OpenStep step) override { step_ = step; }
    bool AskPassPhrase(std::string& passPhrase) override;
    void WrongPassPhrase(int attempt, int attempts) override;
    void Failed(const OperationFailure& failure) override;
    const std::atomic<int>* StopFlag() const override;

    // The pass phrase could not be read from its file or descriptor (said already).
    bool PassPhraseUnreadable() const { return passPhraseUnreadable_; }

private:
    ConsoleCallback& console_;
    PassPhraseSource& passPhrase_;
    OpenStep step_ = OpenStep::Pin;
    bool passPhraseUnreadable_ = false;
};

// False, after saying so, when archivePath is missing or is not a file.
bool ArchiveFileIsThere(const std::string& archivePath, ConsoleCallback& console);

// Opens archivePath (absolute) for a command, after ArchiveFileIsThere.
[[nodiscard]] OpenOutcome OpenForCommand(const std::string& archivePath, CEngineBindings& engine,
                                         CPayloadArchive& archive, ConsoleCallback& console,
                                         PassPhraseSource& passPhrase);
