/*
 * Holds the console state shared by the operations' callbacks: a progress bar begun on first use,
 * yes/no and overwrite questions on the terminal, "sealvane:" lines, texts held for success, and
 * the exit code. Two mutexes split the work. mutex_ guards the failure list, the held texts and
 * the flags, while terminalMutex_ keeps to one terminal question at a time. The stop_ flag is
 * registered with SetRunStopFlag for the object's lifetime. End of input at a question sets both
 * cancelled_ and stop_, so operations watching StopFlag stop and later questions answer no.
 */
#include "console_callback.h"

#include "exit_codes.h"
#include "interrupt.h"
#include "progress_bar.h"
#include "terminal.h"

ConsoleCallback::ConsoleCallback(const CliRequest& request, Terminal& terminal, ProgressBar& progressBar)
    : request_(request), terminal_(terminal), progressBar_(progressBar) {
    // Cleared again in the destructor, before stop_ itself is destroyed.
    SetRunStopFlag(&stop_);
}

ConsoleCallback::~ConsoleCallback() {
    SetRunStopFlag(nullptr);
    EndProgress();
}

void ConsoleCallback::Progress(const std::string& phase, const std::string& file, int percent) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!progressShown_) {
            progressShown_ = true;
            // Begin runs under the lock so that concurrent first calls begin the bar once; Set
            // runs outside it.
            progressBar_.Begin();
        }
    }
    progressBar_.Set(phase, file, percent);
}

void ConsoleCallback::EndProgress() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!progressShown_) return;
        progressShown_ = false;
    }
    progressBar_.End();
}

bool ConsoleCallback::AskYesNo(const std::string& question) {
    // Without a terminal, or once stopped, the answer is no without asking.
    if (!terminal_.Available() || Stopped()) return false;
    std::lock_guard<std::mutex> lock(terminalMutex_);
    if (Stopped()) return false;  // an earlier question was answered with end of input
    // The bar is paused for the prompt and Resume is told whether it had been shown.
    const bool barShown = progressBar_.Pause();
    std::string answer;
    const TerminalRead read = terminal_.ReadLine(question, answer);
    progressBar_.Resume(barShown);
    if (read == TerminalRead::EndOfInput) {
        {
            std::lock_guard<std::mutex> state(mutex_);
            cancelled_ = true;
        }
        stop_.store(1);
    }
    // Only exact "y", "Y", "yes" or "Yes" count; "YES", " y" or an empty line answer no.
    return read == TerminalRead::Line && (answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes");
}

bool ConsoleCallback::AskOverwrite(const std::string& fileName) {
    switch (request_.overwrite) {
        case OverwriteOption::Overwrite: return true;
        case OverwriteOption::KeepExisting: return false;
        case OverwriteOption::Ask: break;
    }
    if (terminal_.Available()) return AskYesNo("Overwrite existing file? " + PrintableText(fileName) + " [y/N] ");
    Say(fileName + " exists already; kept (--overwrite replaces existing files)");
    return false;
}

void ConsoleCallback::Report(const OperationFailure& failure, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reported_.push_back(failure);
    }
    if (!text.empty()) Say(text);
}

void ConsoleCallback::Fail(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ownFailure_ = true;
    }
    Say(text);
}

void ConsoleCallback::Say(const std::string& text) {
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty lines between newlines are dropped but the last piece is always printed: "a\n\nb"
        // gives "sealvane: a" and "sealvane: b", while "" gives a bare "sealvane: ".
        if (!line.empty() || end == std::string::npos) progressBar_.PrintLine("sealvane: " + PrintableText(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void ConsoleCallback::SayOnSuccess(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    heldTexts_.push_back(text);
}

void ConsoleCallback::SayHeldTexts() {
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping under the lock empties the held list, so each text is said once, and printing
        // happens after the lock is released.
        texts.swap(heldTexts_);
    }
    for (const auto& text : texts) Say(text);
}

void ConsoleCallback::NoteCancelled() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
}

bool ConsoleCallback::Cancelled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

int ConsoleCallback::ExitCode(OperationResult result) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) return EXIT_CANCELLED;
    // An interrupt counts only when the result is not Done; a run that finished despite Ctrl-C
    // keeps its own code.
    if (result != OperationResult::Done && Interrupted()) return EXIT_CANCELLED;
    // A command-line failure noted by Fail is combined with the result through Worse.
    if (ownFailure_) result = Worse(result, OperationResult::Failed);
    return ExitCodeFor(result, reported_);
}

std::vector<OperationFailure> ConsoleCallback::Reported() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reported_;
}
