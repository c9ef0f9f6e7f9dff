#include "console_host.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "console_callback.h"
#include "window/addfiledlg.h"
#include "window/tessarindlg.h"
#include "interrupt.h"
#include "passphrase_source.h"
#include "platform/files.h"
#include "progress_bar.h"
#include "port/progressmodel.h"
#include "run_outcome.h"
#include "terminal.h"

namespace {

constexpr char kOverwriteQuestion[] = "Overwrite existing file?";
constexpr char kRetryText[] = "Incorrect passphrase,Please try again";
constexpr char kFinalWrongText[] = "Sorry,Incorrect passphrase";

int Percent(const ProgressBarState& bar) {
    const long long span = static_cast<long long>(bar.upper) - bar.lower;
    if (span <= 0) return 0;
    return static_cast<int>((static_cast<long long>(bar.position) - bar.lower) * 100 / span);
}

}  // namespace

ConsoleHost::ConsoleHost(const CliRequest& request, ConsoleCallback& console,
                         PassPhraseSource& passPhrase, ProgressBar& progressBar,
                         RunOutcome& outcome)
    : request_(request),
      console_(console),
      passPhrase_(passPhrase),
      progressBar_(progressBar),
      outcome_(outcome) {}

void ConsoleHost::Expect(DialogAnswers answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_ = std::move(answers);
}

void ConsoleHost::Say(const std::string& text) {
    console_.Say(text);
}

void ConsoleHost::SaySuccessTexts() {
    console_.SayHeldTexts();
}

void ConsoleHost::Fail(const std::string& text) {
    Say(text);
    outcome_.NoteFailure();
}

MsgAnswer ConsoleHost::MessageBox(const std::string& text, const std::string& caption,
                                  MsgButtons buttons, MsgIcon icon) {
    (void)icon;
    // The question may name the file on a line of its own after the fixed text.
    if (buttons == MsgButtons::YesNo && text.compare(0, sizeof kOverwriteQuestion - 1, kOverwriteQuestion) == 0 &&
        (text.size() == sizeof kOverwriteQuestion - 1 || text[sizeof kOverwriteQuestion - 1] == '\n'))
        return AnswerOverwrite(caption) ? MsgAnswer::Yes : MsgAnswer::No;
    // A run changes its archive once: it is not opened again after another program
    // changed it (the refusal was said already).
    const std::string reopenEnd = REOPEN_QUESTION_END;
    if (buttons == MsgButtons::YesNo && text.size() > reopenEnd.size() &&
        text.compare(text.size() - reopenEnd.size(), reopenEnd.size(), reopenEnd) == 0)
        return MsgAnswer::No;

    if (RunOutcome::Classify(text) == RunOutcome::Kind::Success) {
        console_.SayOnSuccess(text);
        return MsgAnswer::Ok;
    }
    // Without a terminal the pass phrase is not asked again: the first wrong one is final.
    if (text == kRetryText && !passPhrase_.Interactive()) {
        Say(kFinalWrongText);
    } else {
        Say(text);
    }
    outcome_.NoteMessage(text);
    switch (buttons) {
        case MsgButtons::Ok: return MsgAnswer::Ok;
        case MsgButtons::OkCancel: return MsgAnswer::Cancel;
        case MsgButtons::YesNo: return MsgAnswer::No;
        case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}

bool ConsoleHost::AskYesNo(const std::string& question) {
    const bool yes = console_.AskYesNo(question);
    CancelRunWhenAsked();
    return yes;
}

bool ConsoleHost::AnswerOverwrite(const std::string& fileName) {
    const bool yes = console_.AskOverwrite(fileName);
    CancelRunWhenAsked();
    return yes;
}

void ConsoleHost::CancelRunWhenAsked() {
    if (!console_.Cancelled()) return;
    outcome_.NoteCancelled();
    std::lock_guard<std::mutex> lock(mutex_);
    if (progressCancel_) progressCancel_->store(1);
}

int ConsoleHost::AskNewPassPhrase(std::string& passPhrase) {
    const auto terminal = console_.HoldTerminal();
    return TakePassPhrase(passPhrase_.ForNewArchive(), passPhrase, PASS_PHRASE_ACCEPTED);
}

int ConsoleHost::AskPassPhrase(std::string& passPhrase) {
    int attempt;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        attempt = ++openingAttempts_;
    }
    if (attempt > 1 && !passPhrase_.Interactive()) {
        // The same pass phrase again would only be wrong again.
        outcome_.NoteWrongPassPhrase();
        return DIALOG_CANCEL;
    }
    const auto terminal = console_.HoldTerminal();
    return TakePassPhrase(passPhrase_.ForOpening(), passPhrase, DIALOG_OK);
}

int ConsoleHost::TakePassPhrase(PassPhraseAnswer answer, std::string& passPhrase, int accepted) {
    switch (answer.status) {
        case PassPhraseStatus::Ok:
            passPhrase = answer.passPhrase;
            WipeString(answer.passPhrase);
            return accepted;
        case PassPhraseStatus::Cancelled:
            outcome_.NoteCancelled();
            return DIALOG_CANCEL;
        case PassPhraseStatus::Failed:
            Fail(answer.error);
            return DIALOG_CANCEL;
    }
    return DIALOG_CANCEL;
}

std::string ConsoleHost::ChooseFolder(const std::string& caption, const std::string& prompt,
                                      const std::string& initialFolder) {
    (void)caption, (void)prompt, (void)initialFolder;
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folder.swap(answers_.folder);
    }
    if (folder.empty()) return folder;
    if (!plat::FolderExists(folder)) {
        Fail("no such folder: " + folder);
        return std::string();
    }
    return folder;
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
        if (progressCancel_ == &progress.cancelFlag) progressCancel_ = nullptr;
    }
    ClearInterruptTarget(&progress.cancelFlag);
    progressBar_.End();
}

std::string ConsoleHost::SaveFileDialog(const FileDialogRequest& request) {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path.swap(answers_.saveFile);
    }
    if (path.empty()) return path;
    // An archive path that is a link names the archive it leads to (a dangling one: a new
    // archive there).
    struct stat st {};
    if (request.askBeforeOverwrite && ::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            Fail(path + " exists and is not a file");
            return std::string();
        }
        if (request_.overwrite == OverwriteOption::Overwrite) return path;
        if (AskYesNo(PrintableText(path) + " exists already. Replace it? [y/N] ")) return path;
        if (outcome_.Cancelled()) return std::string();
        Fail(path + " exists already (--overwrite replaces it)");
        return std::string();
    }
    return path;
}

std::vector<std::string> ConsoleHost::OpenFileDialog(const FileDialogRequest& request) {
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paths.swap(answers_.openFiles);
    }
    if (!request.allowMultiple && paths.size() > 1) paths.resize(1);
    if (request.mustExist) {
        for (const auto& path : paths) {
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0) {
                Fail("cannot open " + path + ": " + std::strerror(errno));
                return {};
            }
            if (!S_ISREG(st.st_mode)) {
                Fail(path + " is not a file");
                return {};
            }
        }
    }
    return paths;
}

bool ConsoleHost::RunAddFileDialog(CAddFileDlg& dialog) {
    std::function<bool(CAddFileDlg&)> run;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        run.swap(answers_.addFiles);
    }
    if (!run) {
        dialog.OnCancel();
        return false;
    }
    return run(dialog);
}
