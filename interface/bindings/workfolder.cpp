#include "bindings/workfolder.h"
#include "bindings/workfolder_marks.h"
#include "bindings/privatefiles.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/files.h"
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
    if (DIR* dir = opendir(base.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name == WORK_FOLDER_MARKER) continue;
            if (entry->d_type == DT_DIR) continue;
            struct stat status;
            if (entry->d_type == DT_UNKNOWN && (lstat((base + name).c_str(), &status) != 0 || S_ISDIR(status.st_mode)))
                continue;
            files.push_back(base + name);
        }
        closedir(dir);
    }
    const bool showProgress = progress && progress->BeginClearing();
    for (const auto& path : files) {
        if (showProgress) progress->ClearingFile(path);
        unlink(path.c_str());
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

bool IsFolderFullError(int error) { return error == ENOSPC || error == EDQUOT; }
