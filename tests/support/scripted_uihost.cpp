/*
 * Stands in for the user interface in tests: each question takes its answer from a queue the test
 * fills beforehand, through NextAnswer with a fallback given per call, and every call is recorded
 * for later checks. Progress calls are captured as frames. Queued cancel triggers fire when a
 * window comes up, at its nth change, or when a label shows. One mutex guards all queues and
 * records; scripts, label actions and cancel requests run after it is released, so they may call
 * back into the host.
 */
#include "scripted_uihost.h"

namespace {

// The least committing answer for each button set: No for Yes/No, Cancel wherever it is offered;
// the last return covers values outside the enum.
MsgAnswer CautiousAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok: return MsgAnswer::Ok;
        case MsgButtons::YesNo: return MsgAnswer::No;
        case MsgButtons::OkCancel:
        case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}

}  // namespace

void ScriptedUiHost::QueueAnswer(MsgAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    messageAnswers_.push_back(answer);
}

MsgAnswer ScriptedUiHost::MessageBox(const std::string& text, const std::string& caption,
                                     MsgButtons buttons, MsgIcon icon) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Plain OK boxes never take a queued answer, so queued answers line up with real questions
    // only.
    const MsgAnswer answer = buttons == MsgButtons::Ok
                                 ? MsgAnswer::Ok
                                 : NextAnswer(messageAnswers_, CautiousAnswer(buttons), "MessageBox: " + text);
    // Recorded together with the answer given, whether queued or fallback.
    messages_.push_back({text, caption, buttons, icon, answer});
    return answer;
}

std::vector<RecordedMessage> ScriptedUiHost::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, so the caller gets a consistent snapshot even while
    // other threads record.
    return messages_;
}

std::vector<std::string> ScriptedUiHost::MessageTexts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> texts;
    for (const RecordedMessage& message : messages_) texts.push_back(message.text);
    return texts;
}

size_t ScriptedUiHost::MessageCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
}

std::vector<std::string> ScriptedUiHost::UnscriptedCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return unscripted_;
}

bool ScriptedUiHost::RanOutOfAnswers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // True once any call has been recorded as unscripted.
    return !unscripted_.empty();
}

size_t ScriptedUiHost::PendingAnswers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messageAnswers_.size();
}

// Resets the message and window side only; the pass-phrase and folder queues, cancel triggers,
// label actions, pipeline calls, frames, labels and the progress-window tracking are kept.
void ScriptedUiHost::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messageAnswers_.clear();
    messages_.clear();
    unscripted_.clear();
    savePaths_.clear();
    openPaths_.clear();
    documentResults_.clear();
    addFileScripts_.clear();
    fileDialogs_.clear();
    openedDocuments_.clear();
    shownWindows_.clear();
    addFileDialogRuns_ = 0;
}

// ---- window dialogs ----
void ScriptedUiHost::QueueSavePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    savePaths_.push_back(path);
}

void ScriptedUiHost::QueueOpenPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    openPaths_.push_back(paths);
}

void ScriptedUiHost::QueueOpenDocumentResult(bool opened) {
    std::lock_guard<std::mutex> lock(mutex_);
    documentResults_.push_back(opened);
}

void ScriptedUiHost::QueueAddFileDialog(AddFileDialogScript script) {
    std::lock_guard<std::mutex> lock(mutex_);
    addFileScripts_.push_back(std::move(script));
}

std::string ScriptedUiHost::SaveFileDialog(const FileDialogRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before answering, so FileDialogs lists the request even when no path was queued;
    // the fallback is an empty path.
    fileDialogs_.push_back(request);
    return NextAnswer(savePaths_, std::string(), "SaveFileDialog: " + request.title);
}

std::vector<std::string> ScriptedUiHost::OpenFileDialog(const FileDialogRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    fileDialogs_.push_back(request);
    return NextAnswer(openPaths_, std::vector<std::string>(), "OpenFileDialog: " + request.title);
}

bool ScriptedUiHost::OpenDocument(const std::string& pathOrAddress) {
    std::lock_guard<std::mutex> lock(mutex_);
    openedDocuments_.push_back(pathOrAddress);
    // Falls back to false when no result was queued.
    return NextAnswer(documentResults_, false, "OpenDocument: " + pathOrAddress);
}

bool ScriptedUiHost::RunAddFileDialog(CAddFileDlg& dialog) {
    AddFileDialogScript script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted before the script is looked up, so runs without a script count too.
        ++addFileDialogRuns_;
        script = NextAnswer(addFileScripts_, AddFileDialogScript(), "RunAddFileDialog");
    }
    // Run without the lock: the script's dialog asks questions of its own.
    return script ? script(dialog) : false;
}

void ScriptedUiHost::ShowHelp(const std::string& helpFile) {
    std::lock_guard<std::mutex> lock(mutex_);
    shownWindows_.push_back("Help " + helpFile);
}

void ScriptedUiHost::ShowTipOfTheDay() {
    std::lock_guard<std::mutex> lock(mutex_);
    shownWindows_.push_back("Tip of the day");
}

void ScriptedUiHost::ShowAbout() {
    std::lock_guard<std::mutex> lock(mutex_);
    shownWindows_.push_back("About");
}

std::vector<FileDialogRequest> ScriptedUiHost::FileDialogs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileDialogs_;
}

std::vector<std::string> ScriptedUiHost::OpenedDocuments() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return openedDocuments_;
}

std::vector<std::string> ScriptedUiHost::ShownWindows() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shownWindows_;
}

int ScriptedUiHost::AddFileDialogRuns() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return addFileDialogRuns_;
}

// ---- pipelines dialogs ----
void ScriptedUiHost::QueueNewPassPhrase(int result, const std::string& passPhrase) {
    std::lock_guard<std::mutex> lock(mutex_);
    newPassPhrases_.push_back({result, passPhrase});
}

void ScriptedUiHost::QueuePassPhrase(int result, const std::string& passPhrase) {
    std::lock_guard<std::mutex> lock(mutex_);
    passPhrases_.push_back({result, passPhrase});
}

void ScriptedUiHost::QueueFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.push_back(folder);
}

void ScriptedUiHost::CancelWhenShown() {
    std::lock_guard<std::mutex> lock(mutex_);
    // All triggers share one list, and the earliest queued trigger that matches wins.
    cancels_.push_back({CancelTrigger::Shown, "", 0});
}

void ScriptedUiHost::CancelWhenLabelShows(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    cancels_.push_back({CancelTrigger::Label, text, 0});
}

void ScriptedUiHost::WhenLabelShows(const std::string& text, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex_);
    labelActions_.emplace_back(text, std::move(action));
}

void ScriptedUiHost::CancelAtChange(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    // n counts changes after the window came up: with 2, the second update after showing cancels.
    cancels_.push_back({CancelTrigger::Change, "", n});
}

int ScriptedUiHost::AskNewPassPhrase(std::string& passPhrase) {
    std::lock_guard<std::mutex> lock(mutex_);
    pipelineCalls_.push_back("AskNewPassPhrase");
    const PassPhraseAnswer answer = NextAnswer(newPassPhrases_, PassPhraseAnswer(), "AskNewPassPhrase");
    // passPhrase changes only on an accepted answer; the fallback PassPhraseAnswer's result is
    // what unscripted calls return.
    if (answer.result == PASS_PHRASE_ACCEPTED) passPhrase = answer.passPhrase;
    return answer.result;
}

int ScriptedUiHost::AskPassPhrase(std::string& passPhrase) {
    std::lock_guard<std::mutex> lock(mutex_);
    pipelineCalls_.push_back("AskPassPhrase");
    const PassPhraseAnswer answer = NextAnswer(passPhrases_, PassPhraseAnswer(), "AskPassPhrase");
    // Same rule as above, with DIALOG_OK as the accepting result.
    if (answer.result == DIALOG_OK) passPhrase = answer.passPhrase;
    return answer.result;
}

std::string ScriptedUiHost::ChooseFolder(const std::string& caption, const std::string& prompt,
                                         const std::string& initialFolder) {
    (void)initialFolder;
    std::lock_guard<std::mutex> lock(mutex_);
    pipelineCalls_.push_back("ChooseFolder " + caption + "|" + prompt);
    return NextAnswer(folders_, std::string(), "ChooseFolder: " + prompt);
}

// The caller holds mutex_. Scans triggers in queue order and removes the first one met, so one
// frame fires at most one cancel. Shown matches any frame that leaves a window visible. Change
// matches other frames when the count since showing equals n. Label matches when the changed part
// is that label with that text.
bool ScriptedUiHost::TakeCancel(const ProgressFrame& frame, bool shown) {
    for (auto it = cancels_.begin(); it != cancels_.end(); ++it) {
        const bool met =
            (it->kind == CancelTrigger::Shown && shown) ||
            (it->kind == CancelTrigger::Change && !shown && it->change == changesSinceShown_) ||
            (it->kind == CancelTrigger::Label &&
             ((frame.part == ProgressPart::ProcessLabel && frame.processLabel == it->text) ||
              (frame.part == ProgressPart::FileLabel && frame.fileLabel == it->text)));
        if (met) {
            // Returns right after erasing, so the invalidated iterator is never used again.
            cancels_.erase(it);
            return true;
        }
    }
    return false;
}

void ScriptedUiHost::Record(CProgressModel& progress, ProgressPart part) {
    // The snapshot is read from the model before the lock is taken.
    ProgressFrame frame;
    frame.part = part;
    frame.processLabel = progress.ProcessLabel();
    frame.fileLabel = progress.FileLabel();
    frame.processBar = progress.ProcessBar();
    frame.fileBar = progress.FileBar();
    frame.visible = progress.Visible();
    frame.cancelFlag = progress.cancelFlag.load();
    // True for every Visibility frame that leaves the window up, including a repeated show.
    const bool shown = part == ProgressPart::Visibility && frame.visible;
    bool cancel = false;
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A window counts its changes from the moment it comes up (a new window may reuse
        // the address of the one before it).
        if (shown && (currentProgress_ != &progress || !currentVisible_)) {
            // Show, update, update counts 0, 1, 2; a repeated show of the same visible window
            // neither resets nor counts.
            currentProgress_ = &progress;
            changesSinceShown_ = 0;
        } else if (part != ProgressPart::Visibility) {
            ++changesSinceShown_;
        }
        // Only the tracked window's visibility is followed; hiding another window leaves it alone.
        if (part == ProgressPart::Visibility && currentProgress_ == &progress) currentVisible_ = frame.visible;
        frames_.push_back(frame);
        auto note = [this](const std::string& label) {
            // Collapses repeats: the same label twice in a row is listed once.
            if (labels_.empty() || labels_.back() != label) labels_.push_back(label);
        };
        if (part == ProgressPart::ProcessLabel) note("process: " + frame.processLabel);
        if (part == ProgressPart::FileLabel) note("file: " + frame.fileLabel);
        if (part == ProgressPart::Visibility) pipelineCalls_.push_back(frame.visible ? "ShowProgress" : "CloseProgress");
        // Cancel only reaches a window that is up; pressing it twice changes nothing.
        cancel = frame.visible && TakeCancel(frame, shown);
        // Checked on every frame, not only label frames, against both current labels; the first
        // match is removed so it runs once, and at most one action runs per frame.
        for (auto it = labelActions_.begin(); it != labelActions_.end(); ++it) {
            if (it->first == frame.processLabel || it->first == frame.fileLabel) {
                action = std::move(it->second);
                labelActions_.erase(it);
                break;
            }
        }
    }
    // Both run outside the lock so they may call back into the host; the action runs before the
    // cancel request.
    if (action) action();
    if (cancel) progress.RequestCancel();
}

void ScriptedUiHost::ShowProgress(CProgressModel& progress) { Record(progress, ProgressPart::Visibility); }

void ScriptedUiHost::UpdateProgress(CProgressModel& progress, ProgressPart part) { Record(progress, part); }

void ScriptedUiHost::CloseProgress(CProgressModel& progress) { Record(progress, ProgressPart::Visibility); }

void ScriptedUiHost::RunWaitDialog(const std::atomic<int>& checkRunning) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pipelineCalls_.push_back("WaitDialog");
    }
    // The base dialog runs after the call is recorded, without the lock.
    UiHost::RunWaitDialog(checkRunning);
}

std::vector<std::string> ScriptedUiHost::PipelineCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pipelineCalls_;
}

std::vector<ScriptedUiHost::ProgressFrame> ScriptedUiHost::ProgressFrames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

std::vector<std::string> ScriptedUiHost::ProgressLabels() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return labels_;
}

size_t ScriptedUiHost::PendingCancels() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancels_.size();
}
