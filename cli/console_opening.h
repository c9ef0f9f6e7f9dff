#pragma once
// The opening of an archive on the console: the main program's report said through the
// console host, each failure's kind kept for the exit code, the pass phrase from its source
// (one attempt when no person can type another), and the archive's own checks before it
// is read.
#include <string>

#include "operations/openingreport.h"

class ConsoleCallback;
class PassPhraseSource;
class UiHost;

class ConsoleOpening : public OpeningReport {
public:
    ConsoleOpening(ConsoleCallback& console, UiHost& ui, PassPhraseSource& passPhrase);

    // The check's end is waited for without a word.
    void WaitWhileChecking(const std::atomic<int>& running) override { (void)running; }
    bool AskPassPhrase(std::string& passPhrase) override;
    void Failed(const OperationFailure& failure) override;
    const std::atomic<int>* StopFlag() const override;

    // The pass phrase could not be read from its file or descriptor (said already).
    bool PassPhraseUnreadable() const { return passPhraseUnreadable_; }

private:
    ConsoleCallback& console_;
    PassPhraseSource& passPhrase_;
    bool passPhraseUnreadable_ = false;
};

// False, after saying so, when archivePath is missing or is not a file.
bool ArchiveFileIsThere(const std::string& archivePath, ConsoleCallback& console);

// Opens archivePath (absolute) for a command, after ArchiveFileIsThere.
[[nodiscard]] OpenOutcome OpenForCommand(const std::string& archivePath, CEngineBindings& engine,
                                         CPayloadArchive& archive, ConsoleCallback& console, UiHost& ui,
                                         PassPhraseSource& passPhrase);
