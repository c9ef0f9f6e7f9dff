// States of the main window's model that its commands reach only through real archives,
// for tests that check what the commands do in them.
#pragma once

#include <memory>
#include <string>

#include "port/progressmodel.h"
#include "window/tessarindlg.h"

struct WindowTestAccess {
    static void SetMode(CTessarinDlg& window, WindowMode mode) { window.mode.store(mode); }
    static void SetOpenedArchivePath(CTessarinDlg& window, const std::string& path) {
        window.openedArchivePath = path;
    }
    // A progress window of no host, as a pipeline makes one before its worker starts.
    static CProgressModel& NewProgress(CTessarinDlg& window) {
        window.progress = std::make_unique<CProgressModel>(nullptr);
        return *window.progress;
    }
    static const std::string& ViewFolder(const CTessarinDlg& window) { return window.viewFolder; }
};
