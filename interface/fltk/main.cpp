// Halbrin10: one process whose life is the main window.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "art.h"
#include "extras/extras.h"
#include "fileiconimages.h"
#include "halbrinhost.h"
#include "mainwindow.h"
#include "platform/allocator.h"
#include "platform/hardening.h"
#include "startup.h"
#include "views/theme.h"
#include "views/uithread.h"
#include "window/tessarindlg.h"

int main(int argc, char** argv) {
    plat::HardenProcess();
    plat::KeepFreedMemoryForReuse();
    if (!DisplayAvailable()) {
        std::fprintf(stderr,
                     "Halbrin10 needs a graphical display, and none is available (DISPLAY is not set "
                     "or cannot be opened).\nStart it from a desktop session, or under xvfb-run.\n");
        return 2;
    }
    InitUiThread();
    ApplySuiteLook();
    // Every window of the program, dialogs included, carries its class.
    Fl_Window::default_xclass(PROGRAM_CLASS);
    FileIconImages icons(LIST_PICTURE_SIZE);
    HalbrinHost host(icons);
    host.SetProgramTitle(BUSY_CAPTION);
    host.SetWebPageAddress(WEB_PAGE_ADDRESS);
    const StartUpOptions startUp = ParseStartUpArguments(argc, argv);
    host.SetStartUpOptions(startUp);

    // The splash and the tip of the day come before the main window; the arguments left
    // are the main window's.
    const std::vector<std::string> arguments = RunStartUpScreens(argc, argv);

    CTessarinDlg model(host);
    model.SetThreadCount(ThreadsSetting(startUp));
    CMainWindow window(model, icons);
    window.KeepLayoutIn(startUp.profilePath.empty() ? plat::Profile::ForThisProgram()
                                                    : plat::Profile(startUp.profilePath));
    host.SetOwnerWindow(&window);
    window.show();
    // Work folder and command line; the window closes again when there is no work folder.
    if (!model.Initialise(arguments)) return 1;
    window.Refresh();
    while (window.shown()) Fl::wait();
    host.SetOwnerWindow(nullptr);
    return 0;
}
