#pragma once
// The one port through which the core asks or tells the person anything. Implemented by
// the windows, the console front-end and the scripted host of the tests. Calls may come
// from a worker thread; implementations hand them to their own UI thread as needed.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "port/progressmodel.h"

// Results of the pass-phrase prompts: the enter-and-confirm prompt returns
// PASS_PHRASE_ACCEPTED on OK; the verifying prompt returns DIALOG_OK; both DIALOG_CANCEL.
constexpr int DIALOG_OK = 1;
constexpr int DIALOG_CANCEL = 2;
constexpr int PASS_PHRASE_ACCEPTED = 10;

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Stop, Question, Exclamation, Information };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// What a file dialog of the main window asks for. The filter is written as the window
// gives it: "Encrypted Files ( *.enc ) | *.enc|Executables( *.exe ) | *.exe|".
struct FileDialogRequest {
    std::string title;
    std::string filter;
    std::string defaultExtension;  // appended when the typed name has none
    std::string initialName;
    bool allowMultiple = false;    // Add Files
    bool mustExist = false;
    bool askBeforeOverwrite = false;
};

class UiHost {
public:
    virtual ~UiHost() = default;

    // An empty caption means the program's own title.
    virtual MsgAnswer MessageBox(const std::string& text, const std::string& caption,
                                 MsgButtons buttons, MsgIcon icon) = 0;

    // The dialogs below default to the answer of a person who cancels, so a host that
    // lacks a dialog never lets an operation go on by itself.

    // Enter-and-confirm prompt of a new archive: PASS_PHRASE_ACCEPTED with the entered pass
    // phrase (typed twice, equal; may be empty) in passPhrase, else DIALOG_CANCEL.
    virtual int AskNewPassPhrase(std::string& passPhrase) {
        (void)passPhrase;
        return DIALOG_CANCEL;
    }
    // Pass-phrase prompt of an archive being opened: DIALOG_OK with the typed, non-empty
    // text stored in passPhrase; DIALOG_CANCEL leaves passPhrase unchanged.
    virtual int AskPassPhrase(std::string& passPhrase) {
        (void)passPhrase;
        return DIALOG_CANCEL;
    }
    // Folder picker: the folder the person confirmed (it exists), or "" when cancelled.
    virtual std::string ChooseFolder(const std::string& caption, const std::string& prompt,
                                     const std::string& initialFolder) {
        (void)caption, (void)prompt, (void)initialFolder;
        return std::string();
    }
    // The progress window: shown, changed (from the worker's thread) and ended. The host
    // reads labels and bars from the model and calls RequestCancel() on Cancel, Enter,
    // Escape or a close request.
    virtual void ShowProgress(CProgressModel& progress) { (void)progress; }
    virtual void UpdateProgress(CProgressModel& progress, ProgressPart part) {
        (void)progress, (void)part;
    }
    virtual void CloseProgress(CProgressModel& progress) { (void)progress; }
    // The integrity-check wait dialog: modal, no buttons, "Checking integrity of the
    // file..."; returns only once checkRunning is 0 and cannot be dismissed before.
    virtual void RunWaitDialog(const std::atomic<int>& checkRunning) {
        while (checkRunning.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Save dialog: the full path chosen, "" when cancelled.
    virtual std::string SaveFileDialog(const FileDialogRequest& request) {
        (void)request;
        return std::string();
    }
    // Open dialog: the full paths chosen (at most one unless allowMultiple), none when
    // cancelled.
    virtual std::vector<std::string> OpenFileDialog(const FileDialogRequest& request) {
        (void)request;
        return {};
    }
    // Opens a document, a web address or a mail address with the desktop's handler; false
    // when nothing could open it.
    virtual bool OpenDocument(const std::string& pathOrAddress) {
        (void)pathOrAddress;
        return false;
    }
    // The help window on a help file, the tip of the day, the About box.
    virtual void ShowHelp(const std::string& helpFile) { (void)helpFile; }
    virtual void ShowTipOfTheDay() {}
    virtual void ShowAbout() {}
};

// "Overwrite existing file?" with the file name as caption; true when the answer is Yes.
bool AskOverwrite(UiHost& ui, const std::string& fileName);
