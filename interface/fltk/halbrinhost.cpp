/*
 * Runs the add-files window through RunOnUiThread and returns whether it was accepted.
 */
#include "halbrinhost.h"

#include "addfileview.h"

bool HalbrinHost::RunAddFileDialog(CAddFileDlg& dialog) {
    bool accepted = false;
    RunOnUiThread([&] { accepted = RunAddFileWindow(dialog, icons_); });
    return accepted;
}
