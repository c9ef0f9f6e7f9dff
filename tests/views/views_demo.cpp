// Shows one of the suite's views, as a program would, for the GUI tests to drive with real
// events. Prints what the view answered on standard output, one line.
//
//   views_demo message <Ok|OkCancel|YesNo|YesNoCancel> <None|Stop|Question|Exclamation|Information> <text> [caption]
//   views_demo newpass | verify | stubverify
//   views_demo folder [initial folder]
//   views_demo progress <steps>      a worker steps both bars; Cancel stops it
//   views_demo wait <milliseconds>   the integrity wait dialog over a check of that length
//   views_demo save <initial name> | open <folder or -> [multi]
//   views_demo worker-message <text> a question asked from a worker thread
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "port/uihost.h"
#include "views/fltkhost.h"
#include "views/theme.h"
#include "views/uithread.h"

namespace {

// Gives the word printed for each answer; "?" is reached only for a value outside the four cases.
const char* AnswerName(MsgAnswer a) {
    switch (a) {
        case MsgAnswer::Ok: return "Ok";
        case MsgAnswer::Cancel: return "Cancel";
        case MsgAnswer::Yes: return "Yes";
        case MsgAnswer::No: return "No";
    }
    return "?";
}

void Say(const std::string& line) {
    // std::endl flushes, so a test reading the pipe gets the line as soon as it is printed.
    std::cout << line << std::endl;
}

// The window the dialogs belong to, as a program's main window would be.
struct OwnerWindow {
    Fl_Double_Window window{100, 80, 800, 560, "Views demo"};
    Fl_Box text{20, 20, 760, 40, "owner window"};
    // Shows the window and pumps events until shown() is true, so the dialogs opened next have a
    // visible parent.
    OwnerWindow() {
        window.end();
        window.show();
        while (!window.shown()) Fl::wait(0.05);
    }
};

int Usage() {
    // Exit code 2 marks bad usage, which differs from the 0 each view returns after printing.
    std::cerr << "usage: views_demo <view> [arguments]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string view = argv[1];
    // Makes the main thread the UI thread before any view runs; the progress and worker-message
    // views then call the host from a worker thread.
    InitUiThread();
    ApplySuiteLook();
    FltkHost<UiHost> host;
    host.SetProgramTitle("Quorvel Sealvane 1.0");

    if (view == "message" && argc >= 5) {
        static const std::map<std::string, MsgButtons> buttons = {
            {"Ok", MsgButtons::Ok}, {"OkCancel", MsgButtons::OkCancel},
            {"YesNo", MsgButtons::YesNo}, {"YesNoCancel", MsgButtons::YesNoCancel}};
        static const std::map<std::string, MsgIcon> icons = {
            {"None", MsgIcon::None}, {"Stop", MsgIcon::Stop}, {"Question", MsgIcon::Question},
            {"Exclamation", MsgIcon::Exclamation}, {"Information", MsgIcon::Information}};
        // Unknown button or icon names lead to the usage text rather than to an exception from
        // map::at.
        if (!buttons.count(argv[2]) || !icons.count(argv[3])) return Usage();
        // The caption argument is optional and empty when it is missing.
        Say(AnswerName(host.MessageBox(argv[4], argc > 5 ? argv[5] : "", buttons.at(argv[2]), icons.at(argv[3]))));
        return 0;
    }
    if (view == "newpass") {
        // The "unchanged" start value lets the printed line show whether the prompt wrote into
        // pass, e.g. "1 [Secret]" against "0 [unchanged]".
        std::string pass = "unchanged";
        const int result = host.AskNewPassPhrase(pass);
        Say(std::to_string(result) + " [" + pass + "]");
        return 0;
    }
    if (view == "verify" || view == "stubverify") {
        // okNeedsText set to false lets OK be pressed with an empty field.
        if (view == "stubverify") {
            PassPhrasePromptTexts texts;
            texts.caption = "Verifying pass-phrase";
            texts.label = "Enter Pass phrase:";
            texts.okNeedsText = false;
            host.SetPassPhrasePromptTexts(texts);
        }
        std::string pass = "unchanged";
        const int result = host.AskPassPhrase(pass);
        Say(std::to_string(result) + " [" + pass + "]");
        return 0;
    }
    if (view == "folder") {
        const std::string chosen = host.ChooseFolder("Select Folder", "Extract to the folder ", argc > 2 ? argv[2] : "");
        Say("[" + chosen + "]");
        return 0;
    }
    if (view == "progress" && argc >= 3) {
        OwnerWindow owner;
        host.SetOwnerWindow(&owner.window);
        // atoi gives 0 for text that is not a number; with 0 steps the loop never runs and the
        // outcome printed is "finished".
        const int steps = std::atoi(argv[2]);
        CProgressModel progress(&host);
        progress.Show();
        std::atomic<bool> running{true};
        std::string outcome;
        std::thread worker([&] {
            // The process step is 100 divided by steps in integers, with a zero divisor avoided: 4
            // steps give 25 each, while 3 give 33 and so total 99.
            progress.SetProcessStep(100 / (steps > 0 ? steps : 1));
            progress.SetFileStep(10);
            int done = 0;
            // Stopped is checked only before each file, so a cancel takes effect at the next file
            // boundary; done counts the files completed, and that count is printed.
            for (; done < steps && !progress.Stopped(); ++done) {
                progress.SetProcessLabel("Encrypting files (" + std::to_string(done + 1) + " of " +
                                         std::to_string(steps) + ")");
                progress.SetFileLabel("/home/user/Documents/report-" + std::to_string(done + 1) + ".pdf");
                progress.StepProcess();
                for (int i = 0; i < 10; ++i) progress.StepFile();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            outcome = progress.Stopped() ? "cancelled after " + std::to_string(done) : "finished";
            // The worker finishes and closes the window itself, then wakes the main loop so it
            // sees running as false and stops pumping.
            progress.MarkFinished();
            progress.Close();
            running = false;
            Fl::awake();
        });
        while (running) Fl::wait(0.1);
        worker.join();
        Say(outcome);
        return 0;
    }
    if (view == "wait" && argc >= 3) {
        // Stays 1 while the check thread sleeps for ms; the printed value shows whether the dialog
        // closed before or after the check set it to 0.
        std::atomic<int> checkRunning{1};
        const int ms = std::atoi(argv[2]);
        std::thread check([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            checkRunning.store(0);
        });
        host.RunWaitDialog(checkRunning);
        Say(std::string("closed, check running ") + std::to_string(checkRunning.load()));
        check.join();
        return 0;
    }
    if (view == "save" && argc >= 3) {
        FileDialogRequest request;
        request.title = "Save As";
        // The filter uses the description|pattern form that ParseFileFilter reads.
        request.filter = "Encrypted Files ( *.enc ) | *.enc|Executables( *.exe ) | *.exe|";
        request.defaultExtension = "enc";
        request.initialName = argv[2];
        request.askBeforeOverwrite = true;
        Say("[" + host.SaveFileDialog(request) + "]");
        return 0;
    }
    if (view == "open" && argc >= 3) {
        FileDialogRequest request;
        request.title = "Open";
        request.filter = "Encrypted Files ( *.enc ) | *.enc|Executables( *.exe ) | *.exe|";
        // "-": no initial name, the dialog picks its own folder.
        request.initialName = std::strcmp(argv[2], "-") == 0 ? "" : std::string(argv[2]) + "/";
        // Several files can be chosen only when the word after the folder is exactly "multi".
        request.allowMultiple = argc > 3 && std::strcmp(argv[3], "multi") == 0;
        request.mustExist = true;
        std::string line;
        // Each chosen path is printed in brackets, and "none" is printed when nothing is chosen.
        for (const std::string& p : host.OpenFileDialog(request)) line += "[" + p + "]";
        Say(line.empty() ? "none" : line);
        return 0;
    }
    if (view == "worker-message" && argc >= 3) {
        OwnerWindow owner;
        MsgAnswer answer = MsgAnswer::Ok;
        std::atomic<bool> running{true};
        std::thread worker([&] {
            // The question is asked from a worker while the main thread pumps events; join orders
            // the worker's write of answer before it is read here.
            answer = host.MessageBox(argv[2], "", MsgButtons::YesNo, MsgIcon::Question);
            running = false;
            Fl::awake();
        });
        while (running) Fl::wait(0.1);
        worker.join();
        Say(std::string("worker got ") + AnswerName(answer));
        return 0;
    }
    // An unknown view, or a known view with too few arguments, leads to the usage text.
    return Usage();
}
