#pragma once
// The console front-end of the operations' callbacks: the progress line on stderr, the
// overwrite question (--overwrite, --keep-existing, or asked on the terminal), failures
// and notices as "sealvane: ..." lines, Ctrl-C and end of input at a question raising the
// stop flag the operation stops on; and the run's exit code from its typed result and the
// kinds of the failures it reported. Each operation's console callback derives from that
// operation's callback and hands its calls to one of these.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "command_line.h"
#include "operations/operationresult.h"

class ProgressBar;
class Terminal;

class ConsoleCallback {
public:
    ConsoleCallback(const CliRequest& request, Terminal& terminal, ProgressBar& progressBar);
    ~ConsoleCallback();
    ConsoleCallback(const ConsoleCallback&) = delete;
    ConsoleCallback& operator=(const ConsoleCallback&) = delete;

    // Raised by Ctrl-C (and SIGTERM, SIGHUP) and by end of input at a question.
    const std::atomic<int>* StopFlag() const { return &stop_; }
    bool Stopped() const { return stop_.load() != 0; }

    // The progress line: shown on the first call, redrawn on each, taken off by End.
    void Progress(const std::string& phase, const std::string& file, int percent);
    void EndProgress();

    // Whether to replace an existing file (its name as the person knows it). Without an
    // option and without a terminal the file is kept, with a line that says so. End of
    // input at the question cancels the run: false, and nothing after it is asked.
    bool AskOverwrite(const std::string& fileName);
    // A yes/no question on the terminal: true only on a typed yes. End of input cancels.
    bool AskYesNo(const std::string& question);

    // Held while a pass phrase is read from the terminal: no question comes between.
    std::unique_lock<std::mutex> HoldTerminal() { return std::unique_lock<std::mutex>(terminalMutex_); }

    // A failure the operation met, said in text; its kind counts for the exit code.
    void Report(const OperationFailure& failure, const std::string& text);
    // A failure of the command line itself (a missing path, an unknown name).
    void Fail(const std::string& text);
    // A "sealvane: ..." line for each line of text, control characters shown as '?'.
    void Say(const std::string& text);
    // A text said only once the run has ended with exit code 0 (SayHeldTexts).
    void SayOnSuccess(const std::string& text);
    void SayHeldTexts();
    // The run was cancelled without the operation knowing (before it started).
    void NoteCancelled();
    // A question was answered with end of input, or NoteCancelled was called.
    bool Cancelled() const;

    // The run's exit code: cancelled when the person stopped it and it did not finish, or
    // answered a question with end of input; else from the result and reported kinds.
    int ExitCode(OperationResult result) const;
    // The failures reported so far, in order.
    std::vector<OperationFailure> Reported() const;

private:
    const CliRequest& request_;
    Terminal& terminal_;
    ProgressBar& progressBar_;

    std::atomic<int> stop_{0};
    mutable std::mutex mutex_;
    std::vector<OperationFailure> reported_;
    std::vector<std::string> heldTexts_;
    bool ownFailure_ = false;
    bool cancelled_ = false;  // end of input at a question, or cancelled before starting
    bool progressShown_ = false;
    std::mutex terminalMutex_;  // one question on the terminal at a time
};
