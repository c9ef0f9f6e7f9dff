#pragma once
// The progress window of a long operation as plain data: the process label and bar (upper
// pair), the file label and bar (lower pair) and the cancel flag. A worker writes it from
// its own thread; the UiHost that shows it is told after every change and reads it back.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class UiHost;

struct ProgressBarState {
    int lower = 0;
    int upper = 100;
    int position = 0;
    int step = 10;
};

// What changed, for hosts that redraw only part of the window.
enum class ProgressPart { Visibility, ProcessLabel, FileLabel, ProcessBar, FileBar };

class CProgressModel {
public:
    explicit CProgressModel(UiHost* host = nullptr);
    ~CProgressModel();
    CProgressModel(const CProgressModel&) = delete;
    CProgressModel& operator=(const CProgressModel&) = delete;

    // 1 at construction; 0 once the window is shown; 1 again after Cancel, a close request
    // or the worker's end. Written by both threads, read by the worker.
    std::atomic<int> cancelFlag{1};

    // Hidden -> visible clears the cancel flag; showing a visible window changes nothing.
    void Show();
    // Ends (hides) the window; the object stays until its owner replaces it.
    void Close();
    // Cancel button, Enter, Escape or a close request: raises the flag and, while the window
    // is shown, marks the run as being cancelled and tells the cancel observer.
    void RequestCancel();
    // A cancel was asked for since the window was last shown (the window says so).
    bool CancelRequested() const;
    // Called after each RequestCancel while the window is shown, on the requesting thread and
    // outside the model's lock; an empty function removes it.
    void SetCancelObserver(std::function<void()> observer);
    // The worker's normal end: the flag is set as Cancel would set it.
    void MarkFinished() { cancelFlag.store(1); }
    bool Stopped() const { return cancelFlag.load() != 0; }
    bool Visible() const;

    void SetProcessLabel(const std::string& text);
    void SetFileLabel(const std::string& text);
    std::string ProcessLabel() const;
    std::string FileLabel() const;

    void SetProcessPosition(int position);
    void SetFilePosition(int position);
    void SetProcessStep(int step);
    void SetFileStep(int step);
    void StepProcess();
    void StepFile();
    ProgressBarState ProcessBar() const;
    ProgressBarState FileBar() const;

    // Number of changes so far; a host can tell whether anything moved since it last drew.
    uint64_t Revision() const;

    // The cancel flag of the progress window now shown through host, or nullptr when none
    // is: work started for a run on other threads stops on it.
    static const std::atomic<int>* ShownCancelFlag(const UiHost& host);

private:
    static void Advance(ProgressBarState& bar);
    template <typename Change> void Apply(ProgressPart part, Change change);

    UiHost* host_;
    mutable std::mutex mutex_;
    bool visible_ = false;
    bool cancelRequested_ = false;
    std::function<void()> cancelObserver_;
    std::string processLabel_ = "Process";
    std::string fileLabel_ = "File";
    ProgressBarState processBar_;
    ProgressBarState fileBar_;
    uint64_t revision_ = 0;
};
