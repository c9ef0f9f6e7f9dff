// Shows the extras' windows one at a time for the GUI tests, which drive them with real
// X events under xvfb-run and take screenshots.
//
//   extras_demo [--profile P] [--folder F] [--log L] [--splash SECONDS] MODE [ARGS...]
//   MODE: startup ARGS...  the start-up screens, then a stand-in main window
//         splash SECONDS   the splash alone, shown that long
//         tip              Help -> Tip of the Day
//         about            the About box ("More Info>>" runs the xdg-open on PATH)
//         help FILE        the help window on FILE, until it is closed
//         help-links FILE  checks that every link of FILE leads to a place in the view
//         scan FILE...     Check For Virus on the files, the scanner beside F
// The window's headers first: X11's macros (None, Status) would break them.
#include "window/commandtable.h"
#include "window/tessarindlg.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "bindings/workfolder.h"
#include "extras/extras.h"
#include "extras/extrashost.h"
#include "extras/helpwindow.h"
#include "extras/splashdlg.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "views/fltkhost.h"
#include "views/theme.h"
#include "views/uithread.h"

namespace {

std::string logPath;

void Log(const std::string& line) {
    if (logPath.empty()) return;
    if (FILE* file = fopen(logPath.c_str(), "a")) {
        fprintf(file, "%s\n", line.c_str());
        fclose(file);
    }
}

// Documents and addresses go to the xdg-open found on PATH (the tests put a stand-in there).
using DemoHost = ExtrasHost<FltkHost<UiHost>>;

int StandInMainWindow(const std::vector<std::string>& arguments) {
    Fl_Double_Window window(520, 200, TITLE_AT_CREATION);
    std::string text = "Arguments:";
    for (const std::string& a : arguments) text += "\n" + a;
    Fl_Box box(10, 10, 500, 180, text.c_str());
    box.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    window.end();
    window.show();
    for (const std::string& a : arguments) Log("argument " + a);
    Log("main window");
    return Fl::run();
}

int CheckHelpLinks(const std::string& file) {
    CHelpWindow window;
    Fl_Help_View& view = window.View();
    if (view.load(file.c_str()) != 0) {
        fprintf(stderr, "cannot load %s\n", file.c_str());
        return 1;
    }
    const std::string html = view.value();
    const std::regex link(R"re(<a\s+href="#([^"]+)")re", std::regex::icase);
    int failures = 0, checked = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1].str();
        view.topline(0);
        view.topline(target.c_str());
        ++checked;
        // The contents are at the top; every other target lies below it.
        if ((target == "contents") != (view.topline() == 0)) {
            fprintf(stderr, "link #%s does not lead to its place (line %d)\n", target.c_str(), view.topline());
            ++failures;
        }
    }
    printf("%d links checked, %d failed; title \"%s\"\n", checked, failures, view.title());
    return failures == 0 && checked > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    StartUpOptions options;
    int i = 1;
    for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; i += 2) {
        const std::string option = argv[i];
        if (option == "--profile") options.profilePath = argv[i + 1];
        else if (option == "--folder") options.programFolder = argv[i + 1];
        else if (option == "--log") logPath = argv[i + 1];
        else if (option == "--splash") options.splashSeconds = atof(argv[i + 1]);
    }
    if (i >= argc) {
        fprintf(stderr, "usage: extras_demo [--profile P] [--folder F] [--log L] MODE [ARGS...]\n");
        return 2;
    }
    const std::string mode = argv[i];
    InitUiThread();
    ApplySuiteLook();

    DemoHost host;
    host.SetProgramTitle("Quorvel Sealvane 1.0");
    host.SetWebPageAddress(WEB_PAGE_ADDRESS);
    host.SetStartUpOptions(options);

    if (mode == "startup") {
        // The program's own command line: the demo's options are not part of it.
        std::vector<const char*> commandLine = {argv[0]};
        for (int k = i + 1; k < argc; ++k) commandLine.push_back(argv[k]);
        StartUpOptions parsed = ParseStartUpArguments(static_cast<int>(commandLine.size()), commandLine.data());
        parsed.profilePath = options.profilePath;
        parsed.programFolder = options.programFolder;
        parsed.splashSeconds = options.splashSeconds;
        return StandInMainWindow(RunStartUpScreens(parsed));
    }
    if (mode == "splash" && i + 1 < argc) {
        CSplashDlg splash(atof(argv[i + 1]));
        splash.DoModal();
        Log(splash.Armed() ? "splash closed early" : "splash closed by its timer");
        return 0;
    }
    if (mode == "tip") {
        host.ShowTipOfTheDay();
        Log("tip closed");
        return 0;
    }
    if (mode == "about") {
        host.ShowAbout();
        Log("about closed");
        return 0;
    }
    if (mode == "help" && i + 1 < argc) {
        host.ShowHelp(argv[i + 1]);
        return Fl::run();
    }
    if (mode == "help-links" && i + 1 < argc) return CheckHelpLinks(argv[i + 1]);
    if (mode == "scan") {
        VirusScanRequest request;
        request.programFolder = options.programFolder;
        std::string workFolder;
        request.workFolder = [&] {
            if (workFolder.empty()) MakeWorkFolder(host, workFolder);
            return workFolder;
        };
        std::vector<std::string> files(argv + i + 1, argv + argc);
        request.rowsSelected = !files.empty();
        request.collectFiles = [files] { return files; };
        std::atomic<int> busy{0};
        request.busy = &busy;
        const VirusScanOutcome outcome = RunVirusScanCommand(host, request);
        if (!workFolder.empty()) ClearWorkFolder(workFolder);
        Log("scan outcome " + std::to_string(static_cast<int>(outcome)));
        return 0;
    }
    fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
