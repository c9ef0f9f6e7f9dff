// Halbrin10: one process whose life is the main window.
#include <FL/Fl.H>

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
    FileIconImages icons(LIST_PICTURE_SIZE);
    HalbrinHost host(icons);
    host.SetProgramTitle(BUSY_CAPTION);
    host.SetWebPageAddress(WEB_PAGE_ADDRESS);
    host.SetStartUpOptions(ParseStartUpArguments(argc, argv));

    // The splash and the tip of the day come before the main window; the arguments left
    // are the main window's.
    const std::vector<std::string> arguments = RunStartUpScreens(argc, argv);

    CTessarinDlg model(host);
    CMainWindow window(model, icons);
    host.SetOwnerWindow(&window);
    window.show();
    // Work folder and command line; the window closes again when there is no work folder.
    if (!model.Initialise(arguments)) return 1;
    window.Refresh();
    while (window.shown()) Fl::wait();
    host.SetOwnerWindow(nullptr);
    return 0;
}
