/*
 * Implements UiHost for the command line. MessageBox recognises the overwrite question by its
 * fixed text and routes it to the console's overwrite answer; every other box is printed and
 * answered with the button that does not go ahead. The progress model's cancel flag is kept
 * between ShowProgress and CloseProgress, both as the target of Ctrl-C through SetInterruptTarget
 * and so that end of input at an overwrite question can cancel the worker. A new archive's pass
 * phrase is read while the console's terminal lock is held.
 */
#include "console_host.h"

#include "console_callback.h"
#include "interrupt.h"
#include "passphrase_source.h"
#include "port/progressmodel.h"
#include "progress_bar.h"
#include "terminal.h"

namespace {

constexpr char kOverwriteQuestion[] = "Overwrite existing file?";

int Percent(const ProgressBarState& bar) {
    const long long span = static_cast<long long>(bar.upper) - bar.lower;
    if (span <= 0) return 0;
    // The product is taken in 64 bits; lower 0, upper 200 and position 50 give 50 * 100 / 200 =
    // 25, and an empty or reversed range gives 0.
    return static_cast<int>((static_cast<long long>(bar.position) - bar.lower) * 100 / span);
}

}  // namespace

ConsoleHost::ConsoleHost(ConsoleCallback& console, PassPhraseSource& passPhrase, ProgressBar& progressBar)
    : console_(console), passPhrase_(passPhrase), progressBar_(progressBar) {}

// The fixed text must be followed by the end of the text or a newline: "Overwrite existing
// file?\nreport.txt" matches and "Overwrite existing file? now" does not; the file name passed on
// is the caption.
MsgAnswer ConsoleHost::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                  MsgIcon icon) {
    (void)icon;
    // The question may name the file on a line of its own after the fixed text.
    if (buttons == MsgButtons::YesNo && text.compare(0, sizeof kOverwriteQuestion - 1, kOverwriteQuestion) == 0 &&
        (text.size() == sizeof kOverwriteQuestion - 1 || text[sizeof kOverwriteQuestion - 1] == '\n'))
        return AnswerOverwrite(caption) ? MsgAnswer::Yes : MsgAnswer::No;
    // Other boxes are only said: Ok for Ok, Cancel where it is offered, No for a plain yes/no.
    console_.Say(text);
    switch (buttons) {
        case MsgButtons::Ok: return MsgAnswer::Ok;
        case MsgButtons::OkCancel: return MsgAnswer::Cancel;
        case MsgButtons::YesNo: return MsgAnswer::No;
        case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}

bool ConsoleHost::AnswerOverwrite(const std::string& fileName) {
    const bool yes = console_.AskOverwrite(fileName);
    if (console_.Cancelled()) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Raising the shown progress model's cancel flag stops the worker as Ctrl-C would; mutex_
        // keeps CloseProgress from clearing the pointer meanwhile.
        if (progressCancel_) progressCancel_->store(1);
    }
    return yes;
}

int ConsoleHost::AskNewPassPhrase(std::string& passPhrase) {
    const auto terminal = console_.HoldTerminal();
    PassPhraseAnswer answer = passPhrase_.ForNewArchive();
    switch (answer.status) {
        case PassPhraseStatus::Ok:
            passPhrase = answer.passPhrase;
            // The caller's copy is kept; only the answer's own copy is wiped.
            WipeString(answer.passPhrase);
            return PASS_PHRASE_ACCEPTED;
        case PassPhraseStatus::Cancelled: console_.NoteCancelled(); break;
        case PassPhraseStatus::Failed: console_.Fail(answer.error); break;
    }
    return DIALOG_CANCEL;
}

void ConsoleHost::ShowProgress(CProgressModel& progress) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        progressCancel_ = &progress.cancelFlag;
    }
    SetInterruptTarget(&progress.cancelFlag);
    progressBar_.Begin();
    UpdateProgress(progress, ProgressPart::Visibility);
}

void ConsoleHost::UpdateProgress(CProgressModel& progress, ProgressPart part) {
    (void)part;
    // The lower bar (how far a long file has got) follows the file's name.
    const int file = Percent(progress.FileBar());
    const std::string fileText =
        file > 0 && file < 100 ? progress.FileLabel() + " " + std::to_string(file) + "%" : progress.FileLabel();
    progressBar_.Set(progress.ProcessLabel(), fileText, Percent(progress.ProcessBar()));
}

void ConsoleHost::CloseProgress(CProgressModel& progress) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The pointer is cleared only if it still holds this model's flag, so closing an older
        // progress does not drop a newer one.
        if (progressCancel_ == &progress.cancelFlag) progressCancel_ = nullptr;
    }
    ClearInterruptTarget(&progress.cancelFlag);
    progressBar_.End();
}
