#pragma once
// CProgressDlg: the modeless progress window of a long operation, drawn from a
// CProgressModel. Cancel, Enter, Escape and a close request only raise the model's cancel
// flag; the window stays until the worker ends it, saying "Cancelling..." with its button
// disabled from the moment a cancel was asked for (there or by the program's Exit).
#include <FL/Fl_Double_Window.H>

#include <memory>
#include <mutex>
#include <string>

#include "port/progressmodel.h"

class Fl_Box;
class Fl_Button;
class Fl_Progress;

// What the window shows, copied from the model on the thread that changed it.
struct ProgressSnapshot {
    std::string processLabel = "Process";
    std::string fileLabel = "File";
    ProgressBarState processBar;
    ProgressBarState fileBar;
    bool cancelling = false;
};

// What the upper label says once a cancel was asked for.
constexpr char CANCELLING_TEXT[] = "Cancelling...";

ProgressSnapshot SnapshotOf(const CProgressModel& model);

class CProgressDlg : public Fl_Double_Window {
public:
    CProgressDlg();
    ~CProgressDlg() override;

    // The model whose flag Cancel raises; nullptr once the window has ended.
    void Attach(CProgressModel* model) { model_ = model; }
    void Show(const ProgressSnapshot& snapshot);
    void Apply(const ProgressSnapshot& snapshot);
    // Placed a quarter of the owner's width and height in from its top-left corner;
    // centred on the screen without an owner.
    void PlaceOver(Fl_Window* owner);

    std::string ProcessLabel() const { return processText_; }
    std::string FileLabel() const { return fileText_; }
    bool CancelEnabled() const;

    int handle(int event) override;

private:
    static void CancelRequested(Fl_Widget*, void* dialog);
    void ShowCancelling();

    CProgressModel* model_ = nullptr;
    bool cancelling_ = false;
    std::string processText_;
    std::string fileText_;
    Fl_Box* processLabel_;
    Fl_Progress* processBar_;
    Fl_Box* fileLabel_;
    Fl_Progress* fileBar_;
    Fl_Button* cancel_;
};

// Keeps the one progress window of a host: replaced at each new operation, updated from
// any thread without waiting, ended by the worker.
class ProgressWindowController {
public:
    ProgressWindowController();
    ~ProgressWindowController();
    ProgressWindowController(const ProgressWindowController&) = delete;
    ProgressWindowController& operator=(const ProgressWindowController&) = delete;

    // UI thread.
    void Show(CProgressModel& model, Fl_Window* owner);
    void Close(CProgressModel& model);
    // Any thread: the window follows at the next event pump (at once on the UI thread).
    void Update(CProgressModel& model);

    CProgressDlg* Window() const;

private:
    struct Shared {
        std::mutex mutex;
        ProgressSnapshot latest;
        bool pending = false;
        CProgressDlg* window = nullptr;
        const CProgressModel* model = nullptr;
    };
    static void ApplyLatest(Shared& shared);
    // Brings the window's latest state on screen: at once on the UI thread, else at the
    // next event pump.
    static void Deliver(const std::shared_ptr<Shared>& shared, bool post);

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<CProgressDlg> window_;
};
