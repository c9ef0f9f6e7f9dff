#pragma once
// The UiHost of the command line: message boxes become "sealvane: ..." lines on stderr,
// the overwrite question follows --overwrite/--keep-existing or asks on the terminal, the
// pass phrase of a new archive comes from the terminal, a file or a descriptor, and a
// progress window is a bar on stderr that Ctrl-C cancels.
#include <atomic>
#include <mutex>
#include <string>

#include "command_line.h"
#include "port/uihost.h"

class ConsoleCallback;
class PassPhraseSource;
struct PassPhraseAnswer;
class ProgressBar;

class ConsoleHost : public UiHost {
public:
    ConsoleHost(ConsoleCallback& console, PassPhraseSource& passPhrase, ProgressBar& progressBar);

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override;
    // DIALOG_CANCEL after Ctrl-D at the prompt (the run is cancelled) or an unreadable source (said).
    int AskNewPassPhrase(std::string& passPhrase) override;
    void ShowProgress(CProgressModel& progress) override;
    void UpdateProgress(CProgressModel& progress, ProgressPart part) override;
    void CloseProgress(CProgressModel& progress) override;

private:
    // The console's question; end of input at it cancels the run (exit code 5, as the help
    // says): the worker stops before its next file, as after Ctrl-C.
    bool AnswerOverwrite(const std::string& fileName);

    ConsoleCallback& console_;
    PassPhraseSource& passPhrase_;
    ProgressBar& progressBar_;

    std::mutex mutex_;
    std::atomic<int>* progressCancel_ = nullptr;  // the progress window shown, if any
};
