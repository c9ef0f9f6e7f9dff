#include "bindings/workfolder.h"
#include "bindings/workfolder_marks.h"
#include "bindings/privatefiles.h"

#include <errno.h>

#include <vector>

#include "platform/files.h"
#include "platform/openfile.h"
#include "platform/paths.h"
#include "port/uihost.h"

int MakeWorkFolder(UiHost& ui, std::string& folder) {
    const std::string temp = plat::TempFolder();
    if (temp.empty() || !plat::FolderExists(temp)) {
        ui.MessageBox("Couldn't find the temp folder", "", MsgButtons::Ok, MsgIcon::None);
        return WORK_FOLDER_NO_TEMP;
    }
    // The folder is made in one step under a unique name, owner-only: there is no moment
    // at which another user could take the name.
    const std::string made = plat::CreateUniqueTempFolder(temp, "vas");
    if (made.empty()) {
        ui.MessageBox("Unable to create a temp folder", "", MsgButtons::Ok, MsgIcon::None);
        return WORK_FOLDER_NOT_CREATED;
    }
    // Recognisable as ours and alive for as long as this process runs.
    if (!MarkWorkFolderAlive(made)) {
        plat::RemoveFolderTree(made);
        ui.MessageBox("Unable to create a temp folder", "", MsgButtons::Ok, MsgIcon::None);
        return WORK_FOLDER_NOT_CREATED;
    }
    folder = made;
    return WORK_FOLDER_OK;
}

bool ClearWorkFolder(const std::string& folder, WorkFolderProgress* progress) {
    if (folder.empty()) return false;
    const std::string base = plat::WithTrailingSeparator(folder);
    std::vector<std::string> files;
    for (const plat::FolderEntry& entry : plat::FolderEntries(base))
        if (!entry.isFolder && entry.name != WORK_FOLDER_MARKER) files.push_back(base + entry.name);
    const bool showProgress = progress && progress->BeginClearing();
    for (const auto& path : files) {
        if (showProgress) progress->ClearingFile(path);
        plat::RemoveFile(path.c_str());
    }
    // Whatever an operation left in sub-folders goes too: the folder holds working copies
    // of the person's files.
    const bool gone = plat::RemoveFolderTree(base) && !plat::FolderExists(base);
    if (gone) {
        workfolder_marks::Forget(base);
        ForgetPrivateFolder(base);
    }
    return gone;
}

bool IsFolderFullError(int error) {
#ifdef EDQUOT
    if (error == EDQUOT) return true;
#endif
    return error == ENOSPC;
}
