#pragma once
// A UiHost for tests: records every call in order and answers from queues filled by the
// test. Thread-safe: operations may ask from a worker thread.
//
// To script another dialog: add a queue of its answers and a record of its calls, guard
// both with mutex_, and take answers through NextAnswer so that a dialog nobody scripted
// gets the cautious answer and shows up in UnscriptedCalls().
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "window/windowhost.h"

struct RecordedMessage {
    std::string text;
    std::string caption;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    MsgAnswer answer = MsgAnswer::Ok;
};

class ScriptedUiHost : public WindowHost {
public:
    // The answer to the next question: a message box with more than an OK button.
    // OK-only boxes are answered Ok without using the queue.
    void QueueAnswer(MsgAnswer answer);

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override;

    std::vector<RecordedMessage> Messages() const;
    std::vector<std::string> MessageTexts() const;
    size_t MessageCount() const;

    // Questions asked with no queued answer left, each answered with its cautious default
    // (No, or Cancel where the box has one); "MessageBox: <text>" for each.
    std::vector<std::string> UnscriptedCalls() const;
    bool RanOutOfAnswers() const;
    // Queued answers not yet taken.
    size_t PendingAnswers() const;

    // Forgets every record and queued answer.
    void Clear();

    // ---- window dialogs ----
    // Answers of the save and open dialogs: a path ("" cancels), paths (none cancel).
    void QueueSavePath(const std::string& path);
    void QueueOpenPaths(const std::vector<std::string>& paths);
    // Whether the next document opens (unscripted: it does not).
    void QueueOpenDocumentResult(bool opened);
    // The next run of the add-files dialog: the script plays the person (options, OK or
    // Cancel, waiting for the worker) and returns the dialog's result. Unscripted runs
    // close as if cancelled.
    using AddFileDialogScript = std::function<bool(CAddFileDlg&)>;
    void QueueAddFileDialog(AddFileDialogScript script);

    std::string SaveFileDialog(const FileDialogRequest& request) override;
    std::vector<std::string> OpenFileDialog(const FileDialogRequest& request) override;
    bool OpenDocument(const std::string& pathOrAddress) override;
    bool RunAddFileDialog(CAddFileDlg& dialog) override;
    void ShowHelp(const std::string& helpFile) override;
    void ShowTipOfTheDay() override;
    void ShowAbout() override;

    // Every save and open dialog shown, in order.
    std::vector<FileDialogRequest> FileDialogs() const;
    std::vector<std::string> OpenedDocuments() const;
    // "Help <file>", "Tip of the day", "About", in order.
    std::vector<std::string> ShownWindows() const;
    int AddFileDialogRuns() const;

    // ---- pipelines dialogs ----
    // Answers of the pass-phrase prompts and the folder picker, in order. Unscripted
    // prompts are cancelled.
    // Enter-and-confirm prompt: PASS_PHRASE_ACCEPTED with the pass phrase, or DIALOG_CANCEL.
    void QueueNewPassPhrase(int result, const std::string& passPhrase = "");
    // Verifying prompt: DIALOG_OK with the pass phrase, or DIALOG_CANCEL.
    void QueuePassPhrase(int result, const std::string& passPhrase = "");
    // Folder picker: the folder, "" cancels.
    void QueueFolder(const std::string& folder);

    // The person presses Cancel in the progress window: when it is shown, when either
    // label first shows a text, or at the n-th change (1 = the first) after it was shown.
    // Each is used once, by the first progress window that meets it.
    void CancelWhenShown();
    void CancelWhenLabelShows(const std::string& text);
    void CancelAtChange(int n);
    // Runs action (on the thread that changes the window) when either label first shows
    // text: something else happens to the files at that moment of a run. Used once.
    void WhenLabelShows(const std::string& text, std::function<void()> action);

    int AskNewPassPhrase(std::string& passPhrase) override;
    int AskPassPhrase(std::string& passPhrase) override;
    std::string ChooseFolder(const std::string& caption, const std::string& prompt,
                             const std::string& initialFolder) override;
    void ShowProgress(CProgressModel& progress) override;
    void UpdateProgress(CProgressModel& progress, ProgressPart part) override;
    void CloseProgress(CProgressModel& progress) override;
    // Waits, like the real dialog, until the check has ended.
    void RunWaitDialog(const std::atomic<int>& checkRunning) override;

    // One progress window change as the person saw it.
    struct ProgressFrame {
        ProgressPart part = ProgressPart::Visibility;
        std::string processLabel;
        std::string fileLabel;
        ProgressBarState processBar;
        ProgressBarState fileBar;
        bool visible = false;
        int cancelFlag = 0;
    };
    // "AskNewPassPhrase", "AskPassPhrase", "ChooseFolder <caption>|<prompt>", "ShowProgress",
    // "CloseProgress", "WaitDialog", in order.
    std::vector<std::string> PipelineCalls() const;
    // Every change of every progress window, in order.
    std::vector<ProgressFrame> ProgressFrames() const;
    // Each text the labels took, in order, without repeats in a row: "process: <text>" or
    // "file: <text>".
    std::vector<std::string> ProgressLabels() const;
    // Cancels queued with CancelWhen.../CancelAt... that never fired.
    size_t PendingCancels() const;

protected:
    // The front of queue, or fallback when it is empty (recorded as unscripted).
    // Call with mutex_ held.
    template <typename Answer>
    Answer NextAnswer(std::deque<Answer>& queue, Answer fallback, const std::string& call) {
        if (queue.empty()) {
            unscripted_.push_back(call);
            return fallback;
        }
        Answer answer = queue.front();
        queue.pop_front();
        return answer;
    }

    mutable std::mutex mutex_;

private:
    // ---- window dialogs ----
    std::deque<std::string> savePaths_;
    std::deque<std::vector<std::string>> openPaths_;
    std::deque<bool> documentResults_;
    std::deque<AddFileDialogScript> addFileScripts_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::vector<std::string> openedDocuments_;
    std::vector<std::string> shownWindows_;
    int addFileDialogRuns_ = 0;

    // ---- pipelines dialogs ----
    struct PassPhraseAnswer {
        int result = DIALOG_CANCEL;
        std::string passPhrase;
    };
    struct CancelTrigger {
        enum Kind { Shown, Label, Change } kind = Shown;
        std::string text;
        int change = 0;
    };
    void Record(CProgressModel& progress, ProgressPart part);
    // Takes the first trigger the window's current state meets; call with mutex_ held.
    bool TakeCancel(const ProgressFrame& frame, bool shown);
    std::deque<PassPhraseAnswer> newPassPhrases_;
    std::deque<PassPhraseAnswer> passPhrases_;
    std::deque<std::string> folders_;
    std::vector<CancelTrigger> cancels_;
    std::vector<std::pair<std::string, std::function<void()>>> labelActions_;
    std::vector<std::string> pipelineCalls_;
    std::vector<ProgressFrame> frames_;
    std::vector<std::string> labels_;
    const CProgressModel* currentProgress_ = nullptr;
    bool currentVisible_ = false;
    int changesSinceShown_ = 0;

    std::deque<MsgAnswer> messageAnswers_;
    std::vector<RecordedMessage> messages_;
    std::vector<std::string> unscripted_;
};
