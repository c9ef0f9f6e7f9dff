// Oskrel.exe: the scanner adapter the main program starts for Check For Virus. It checks
// the paths it is given with ClamAV's clamscan and says what it found on standard error;
// it exits with clamscan's code (0 clean, 1 infected, 2 not everything checked or no
// scanner installed). Why files went unchecked is for the caller to show.
//
//   Oskrel.exe PATH... [/wz]   scan; with /wz viruses found are also shown in a window
//   Oskrel.exe PROBE           the main program's first, unwaited start: a file holding
//                              its own path; only checks that a scanner is installed
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "clamscanrun.h"
#include "extras/endpoints.h"
#include "extras/scanprocess.h"
#include "scanreport.h"
#include "views/messagebox.h"
#include "views/theme.h"

// After the port's names: X11's macros (None) would break them.
#include <FL/x.H>
#include <X11/Xlib.h>

namespace {

constexpr char kCaption[] = "Quorvel Anti-Virus Kit";

bool IsProbeFile(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    std::string content(path.size() + 1, '\0');
    const size_t n = fread(content.data(), 1, content.size(), file);
    fclose(file);
    return n == path.size() && content.compare(0, n, path) == 0;
}

// Opens the display once and hands that connection to the toolkit, so the window is shown
// on the connection that was checked (the toolkit would end the program with exit code 1,
// "viruses found", if a second connection of its own failed).
bool OpenDisplay() {
    static bool opened = false;
    if (opened) return true;
    const char* name = getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(name);
    if (!display) return false;
    fl_open_display(display);
    opened = true;
    return true;
}

// Always on standard error; in a window as well when asked for and a display is there.
void Tell(const std::string& text, bool inWindow, MsgIcon icon) {
    fputs(text.c_str(), stderr);
    if (!inWindow || !OpenDisplay()) return;
    ApplySuiteLook();
    std::string shown = text;
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    ShowMessageBox(shown, kCaption, MsgButtons::Ok, icon);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths(argv + 1, argv + argc);
    const bool inWindow = !paths.empty() && paths.back() == SCANNER_LAST_ARGUMENT;
    if (inWindow) paths.pop_back();
    if (paths.empty()) {
        fputs("Usage: Oskrel.exe PATH... [/wz]\n", stderr);
        return 2;
    }
    const std::string clamscan = FindProgram("clamscan", "");
    if (paths.size() == 1 && !inWindow && IsProbeFile(paths[0])) return clamscan.empty() ? 2 : 0;
    if (clamscan.empty()) {
        fputs(NoScannerText().c_str(), stderr);
        return 2;
    }

    const ClamscanResult result = RunClamscan(clamscan, paths);
    const std::string report = ScanReportText(result, paths.size());
    if (!report.empty()) {
        // A window for viruses found; trouble alone is the caller's to show.
        Tell(report, inWindow && !result.infected.empty(), MsgIcon::Stop);
        // The window lists only the first findings; standard error gets every line.
        if (result.infected.size() + result.other.size() > 15)
            for (const auto* lines : {&result.infected, &result.other})
                for (const std::string& line : *lines) fprintf(stderr, "%s\n", line.c_str());
    }
    return result.exitCode < 0 ? 2 : result.exitCode;
}
