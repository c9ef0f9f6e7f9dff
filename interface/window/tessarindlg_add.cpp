// Add Files, Add Folder and the folder walk.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "window/addfiledlg.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "window/tessarindlg.h"

namespace {

constexpr char DUPLICATE_TEXT[] = "The file with the same name is already existing in the list";
constexpr char REFUSED_CAPTION[] = "Couldn't add file(s) :";

std::string WithoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && folder.back() == plat::kFolderSeparator) folder.pop_back();
    return folder;
}

bool SameFileNameListed(const std::vector<std::string>& paths, const std::string& name) {
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::string& listed) { return plat::FileNameOf(listed) == name; });
}

}  // namespace

void CTessarinDlg::OnAddFiles() {
    if (RefuseWhenBusy()) return;
    EnsureWorkFolder();
    FileDialogRequest request;
    request.title = "Add Files..";
    request.filter = "All Files (*.*) | *.*||";
    request.allowMultiple = true;
    request.mustExist = true;
    const std::vector<std::string> chosen = ui.OpenFileDialog(request);
    duplicateNames.clear();
    overflowNames.clear();

    const WindowMode current = Mode();
    if (current == WindowMode::NewArchive) {
        for (const auto& path : chosen) AddFileRow(path, "");
        ReportRefusedNames();
        return;
    }
    if (current != WindowMode::OpenedArchive) return;

    CAddFileDlg dialog(*this);
    fillingDialog_ = &dialog;
    for (const auto& path : chosen) {
        if (AddFileRow(path, "") != 1) continue;
        // Two chosen files of one name would become two entries of one name.
        if (SameFileNameListed(dialog.fullPaths, plat::FileNameOf(path)))
            duplicateNames += "\n" + path;
        else
            dialog.Append(path, "");
    }
    fillingDialog_ = nullptr;
    ReportRefusedNames();
    if (dialog.PendingCount() > 0) RunAddFileDialog(dialog);
}

void CTessarinDlg::OnAddFolder() {
    if (RefuseWhenBusy()) return;
    EnsureWorkFolder();
    duplicateNames.clear();
    overflowNames.clear();
    const std::string folder =
        ui.ChooseFolder("Select Folder", "Add Folder to archive(Including sub folders)", "");
    if (!folder.empty()) AddFolderFiles(folder, "");
    ReportRefusedNames();

    if (Mode() != WindowMode::OpenedArchive) return;
    CAddFileDlg dialog(*this);
    for (size_t i = 0; i < sourcePaths.size(); ++i)
        dialog.Append(sourcePaths[i], i < companionPaths.size() ? companionPaths[i] : std::string());
    sourcePaths.clear();
    companionPaths.clear();
    if (dialog.PendingCount() > 0) RunAddFileDialog(dialog);
}

void CTessarinDlg::AddFolderFiles(const std::string& folder, const std::string& relativePath) {
    const std::string base = WithoutTrailingSeparators(folder);
    const std::string ownName = plat::FileNameOf(base);
    const std::string extended = ownName.empty() ? relativePath : relativePath + "\\" + ownName;

    std::vector<std::string> names;
    if (DIR* dir = opendir(base.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());

    const std::string prefix = plat::WithTrailingSeparator(base);
    for (const auto& name : names) {
        const std::string path = prefix + name;
        struct stat link;
        struct stat target;
        if (lstat(path.c_str(), &link) != 0) continue;
        if (S_ISDIR(link.st_mode)) {
            AddFolderFiles(path, extended);
            continue;
        }
        // A link to a file is taken as the file; a link to a folder is not followed, so a
        // link back to an ancestor cannot make the walk endless.
        if (stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) continue;
        if (AddFileRow(path, extended) == 1 && Mode() == WindowMode::OpenedArchive)
            AddPending(path, extended);
    }
}

void CTessarinDlg::AddPending(const std::string& path, const std::string& relativePath) {
    if (SameFileNameListed(sourcePaths, plat::FileNameOf(path))) {
        duplicateNames += "\n" + path;
        return;
    }
    sourcePaths.push_back(path);
    companionPaths.push_back(relativePath);
}

void CTessarinDlg::ReportRefusedNames() {
    if (!duplicateNames.empty()) {
        ui.MessageBox(duplicateNames.substr(1) + "\n\n" + DUPLICATE_TEXT, REFUSED_CAPTION, MsgButtons::Ok,
                      MsgIcon::None);
        duplicateNames.clear();
    }
    if (!overflowNames.empty()) {
        ui.MessageBox(overflowNames.substr(1) + "\n\nThe archive is full: it can hold at most " +
                          std::to_string(MaxUserRows()) + " files.",
                      REFUSED_CAPTION, MsgButtons::Ok, MsgIcon::Exclamation);
        overflowNames.clear();
    }
}

void CTessarinDlg::RunAddFileDialog(CAddFileDlg& dialog) {
    dialog.BuildRows();
    ui.RunAddFileDialog(dialog);
    dialog.JoinWorker();
}
