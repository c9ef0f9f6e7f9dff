#pragma once
// UiHost answered by the suite's FLTK views. Base is UiHost or a class derived from it (the
// main window's WindowHost); what Base adds stays for the program to implement. Every call
// may come from a worker thread: it is handed to the UI thread (InitUiThread) and the
// worker waits for the answer.
#include <FL/Fl_Window.H>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "port/uihost.h"
#include "views/delaydlg.h"
#include "views/filedialogs.h"
#include "views/messagebox.h"
#include "views/pathdialog.h"
#include "views/progressdlg.h"
#include "views/pwddlg.h"
#include "views/uithread.h"
#include "views/verifypwd.h"

template <class Base>
class FltkHost : public Base {
public:
    using Base::Base;

    // The caption of message boxes given an empty one.
    void SetProgramTitle(const std::string& title) { programTitle_ = title; }
    const std::string& ProgramTitle() const { return programTitle_; }

    // The window dialogs are placed over (the progress window: a quarter in from its
    // top-left corner). nullptr: the screen.
    void SetOwnerWindow(Fl_Window* owner) { owner_ = owner; }
    Fl_Window* OwnerWindow() const { return owner_; }

    // Texts of the pass-phrase prompt of AskPassPhrase.
    void SetPassPhrasePromptTexts(const PassPhrasePromptTexts& texts) { promptTexts_ = texts; }

    // The progress window currently shown or last shown (nullptr before the first).
    CProgressDlg* ProgressWindow() const { return progress_.Window(); }

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override {
        MsgAnswer answer = MsgAnswer::Cancel;
        RunOnUiThread([&] {
            answer = ShowMessageBox(text, caption.empty() ? programTitle_ : caption, buttons, icon);
        });
        return answer;
    }

    // A Yes/No question before something is lost, No the default (ShowLosingQuestion).
    MsgAnswer LosingQuestion(const std::string& text, const std::string& caption, MsgIcon icon) {
        MsgAnswer answer = MsgAnswer::No;
        RunOnUiThread([&] { answer = ShowLosingQuestion(text, caption.empty() ? programTitle_ : caption, icon); });
        return answer;
    }

    int AskNewPassPhrase(std::string& passPhrase) override {
        int result = DIALOG_CANCEL;
        RunOnUiThread([&] { result = RunNewPassPhraseDialog(passPhrase); });
        return result;
    }

    int AskPassPhrase(std::string& passPhrase) override {
        int result = DIALOG_CANCEL;
        RunOnUiThread([&] { result = RunVerifyPassPhraseDialog(passPhrase, promptTexts_); });
        return result;
    }

    std::string ChooseFolder(const std::string& caption, const std::string& prompt,
                             const std::string& initialFolder) override {
        std::string folder;
        RunOnUiThread([&] {
            CPathDialog picker(caption, prompt, initialFolder, *this);
            if (picker.DoModal() == 1) folder = picker.GetPathName();
        });
        return folder;
    }

    void ShowProgress(CProgressModel& progress) override {
        RunOnUiThread([&] { progress_.Show(progress, owner_); });
    }
    void UpdateProgress(CProgressModel& progress, ProgressPart part) override {
        (void)part;
        progress_.Update(progress);
    }
    void CloseProgress(CProgressModel& progress) override {
        RunOnUiThread([&] { progress_.Close(progress); });
    }

    void RunWaitDialog(const std::atomic<int>& checkRunning) override {
        RunOnUiThread([&] { RunDelayDialog(checkRunning); });
    }

    std::string SaveFileDialog(const FileDialogRequest& request) override {
        FileDialogRequest ask = request;
        while (true) {
            std::string path;
            RunOnUiThread([&] { path = RunSaveChooser(ask); });
            if (path.empty()) return path;
            if (!request.askBeforeOverwrite || !plat::FileExists(path) ||
                AskOverwrite(*this, plat::FileNameOf(path))) {
                return path;
            }
            ask.initialName = path;  // asked again, starting from the declined name
        }
    }

    std::vector<std::string> OpenFileDialog(const FileDialogRequest& request) override {
        std::vector<std::string> paths;
        RunOnUiThread([&] { paths = RunOpenChooser(request); });
        return paths;
    }

    bool OpenDocument(const std::string& pathOrAddress) override {
        return plat::OpenWithDesktop(pathOrAddress, KeepWindowsAlive);  // the opener's verdict
    }

private:
    std::string programTitle_;
    Fl_Window* owner_ = nullptr;
    PassPhrasePromptTexts promptTexts_;
    ProgressWindowController progress_;
};
