/*
 * Holds the entry points the main program calls for the start-up screens, the tip dialog, the
 * About box, desktop opening and the virus scan. Start-up runs the splash to completion in its own
 * scope before the tip dialog. The tip dialog is skipped when an automation switch was seen or the
 * profile turns it off. Each showing of a tip builds a fresh profile, tip model and dialog and
 * tears them down on return, so the model's destructor stores the read position. The virus scan
 * keeps one static flag across calls, so a second scan is refused while one is running.
 */
#include "extras/extras.h"

#include <FL/Fl.H>

#include "extras/aboutdlg.h"
#include "extras/desktopaddress.h"
#include "extras/endpoints.h"
#include "extras/splashdlg.h"
#include "extras/tipdlg.h"
#include "extras/tipmodel.h"
#include "extras/virusinfodlg.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "views/messagebox.h"
#include "views/uithread.h"

#include <chrono>
#include <thread>

namespace {

// Message boxes of the tip model, before the main window and its host exist.
class StartUpHost : public UiHost {
public:
    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override {
        // An empty caption falls back to the program's own name.
        return ShowMessageBox(text, caption.empty() ? "Quorvel Sealvane" : caption, buttons, icon);
    }
};

plat::Profile ProfileOf(const StartUpOptions& options) {
    return options.profilePath.empty() ? plat::Profile::ForThisProgram() : plat::Profile(options.profilePath);
}

std::string TipsFileOf(const StartUpOptions& options) {
    const std::string folder = options.programFolder.empty() ? plat::OwnFolder() : options.programFolder;
    // WithTrailingSeparator lets the folder be given with or without a final separator before the
    // file name is appended.
    return plat::WithTrailingSeparator(folder) + TIPS_FILE_NAME;
}

// Constructs the tip model, runs the dialog when asked (or when the start-up setting is
// on), and destroys it, which stores where the tips stopped.
void ShowTip(const StartUpOptions& options, bool always) {
    plat::Profile profile = ProfileOf(options);
    StartUpHost host;
    CTipModel model(profile, TipsFileOf(options), host);
    // Building the model has already read the first tip, so returning here without the dialog
    // still moves the stored position past that tip when the destructor runs.
    if (!always && !model.showAtStartUp) return;
    CTipDlg dialog(model);
    dialog.DoModal();
}

}  // namespace

int ThreadsSetting(const StartUpOptions& options) {
    const int threads = ProfileOf(options).GetInt("Settings", "Threads", 0);
    // Example: Threads=8 gives 8; Threads=0, Threads=100 or a missing value gives 0.
    return threads >= 1 && threads <= 64 ? threads : 0;
}

std::vector<std::string> RunStartUpScreens(const StartUpOptions& options) {
    {
        // The inner scope destroys the splash window before the tip dialog opens.
        CSplashDlg splash(options.splashSeconds);
        splash.DoModal();
    }
    if (!options.automation) ShowTip(options, false);
    return options.arguments;
}

std::vector<std::string> RunStartUpScreens(int argc, const char* const* argv) {
    return RunStartUpScreens(ParseStartUpArguments(argc, argv));
}

void RunTipOfTheDay(const StartUpOptions& options) { ShowTip(options, true); }

void RunAboutBox(UiHost& ui, const std::string& webPageAddress) {
    // The lambda holds ui by reference and the address by copy; it runs only while about is modal,
    // inside this call, so the reference outlives every use.
    CAboutDlg about([&ui, webPageAddress] {
        const std::string address = DesktopAddress(webPageAddress);
        if (!ui.OpenDocument(address))
            ui.MessageBox("Couldn't open " + address, "", MsgButtons::Ok, MsgIcon::Exclamation);
    });
    about.DoModal();
}

bool OpenOnDesktop(const std::string& pathOrAddress) { return plat::OpenWithDesktop(pathOrAddress, KeepWindowsAlive); }

VirusScanOutcome RunVirusScanCommand(UiHost& ui, VirusScanRequest request) {
    // The window stays usable while the scanner runs; a second scan waits its turn.
    static bool scanning = false;
    // A call that arrives while a scan is already under way, for example from events pumped during
    // the scan, returns AlreadyRunning at once.
    if (scanning) return VirusScanOutcome::AlreadyRunning;
    scanning = true;
    // The guard's destructor clears the flag on every way out of this function, including an
    // exception thrown by RunVirusScan.
    struct Done {
        ~Done() { scanning = false; }
    } done;
    if (request.scannerName.empty()) request.scannerName = SCANNER_PROGRAM_NAME;
    if (request.programFolder.empty()) request.programFolder = plat::OwnFolder();
    VirusScanHooks hooks;
    hooks.pause = KeepWindowsAlive;
    hooks.showCompleted = [&ui] {
        CVirusInfoDlg dialog(ui);
        dialog.DoModal();
    };
    return RunVirusScan(ui, request, hooks);
}
