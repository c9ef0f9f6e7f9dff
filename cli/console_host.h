#pragma once
// The UiHost of the command line: message boxes become "sealvane: ..." lines on stderr,
// the file dialogs and the folder picker are answered from the command line, pass
// phrases come from the terminal, a file or a descriptor, the overwrite question follows
// --overwrite/--keep-existing or asks on the terminal, and the progress window is a bar
// on stderr.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "command_line.h"
#include "window/windowhost.h"

class ConsoleCallback;
class PassPhraseSource;
struct PassPhraseAnswer;
class ProgressBar;
class RunOutcome;

// The answers the next dialogs get, set by the command runner before each command. Each
// answer is given once; a dialog nobody expected is cancelled.
struct DialogAnswers {
    std::string saveFile;                 // New: the archive to create
    std::vector<std::string> openFiles;   // Open: the archive; Add Files: the files
    std::string folder;                   // folder picker: a folder to add
    // Runs the add-files dialog (set options, OK, wait); false when it was cancelled.
    std::function<bool(CAddFileDlg&)> addFiles;
};

class ConsoleHost : public WindowHost {
public:
    ConsoleHost(const CliRequest& request, ConsoleCallback& console, PassPhraseSource& passPhrase,
                ProgressBar& progressBar, RunOutcome& outcome);

    // Answers for the next dialogs.
    void Expect(DialogAnswers answers);

    // A message of the front-end itself: a "sealvane: ..." line, noted as a failure.
    void Fail(const std::string& text);
    // A "sealvane: ..." line without any judgement.
    void Say(const std::string& text);
    // The success texts the core showed, held back until the run is known to have
    // succeeded; the caller prints them then.
    void SaySuccessTexts();

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override;
    int AskNewPassPhrase(std::string& passPhrase) override;
    int AskPassPhrase(std::string& passPhrase) override;
    std::string ChooseFolder(const std::string& caption, const std::string& prompt,
                             const std::string& initialFolder) override;
    void ShowProgress(CProgressModel& progress) override;
    void UpdateProgress(CProgressModel& progress, ProgressPart part) override;
    void CloseProgress(CProgressModel& progress) override;
    std::string SaveFileDialog(const FileDialogRequest& request) override;
    std::vector<std::string> OpenFileDialog(const FileDialogRequest& request) override;
    bool RunAddFileDialog(CAddFileDlg& dialog) override;

private:
    // The dialog result for a pass-phrase answer; the answer's copy of the secret is wiped.
    int TakePassPhrase(PassPhraseAnswer answer, std::string& passPhrase, int accepted);
    // The console's questions; end of input at one cancels the run (exit code 5, as the
    // help says): the worker stops before its next file, as after Ctrl-C.
    bool AnswerOverwrite(const std::string& fileName);
    bool AskYesNo(const std::string& question);
    void CancelRunWhenAsked();

    const CliRequest& request_;
    ConsoleCallback& console_;
    PassPhraseSource& passPhrase_;
    ProgressBar& progressBar_;
    RunOutcome& outcome_;

    mutable std::mutex mutex_;
    DialogAnswers answers_;
    int openingAttempts_ = 0;
    std::atomic<int>* progressCancel_ = nullptr;  // the progress window shown, if any
};
