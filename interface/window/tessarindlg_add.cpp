// Add Files, Add Folder and the folder walk.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "window/addfiledlg.h"
#include "archive/entryname.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "window/tessarindlg.h"

namespace {

constexpr char DUPLICATE_TEXT[] = "The file with the same name is already existing in the list";
constexpr char REFUSED_CAPTION[] = "Couldn't add file(s) :";
constexpr char SKIPPED_CAPTION[] = "Add Folder";
constexpr char SKIPPED_TEXT[] = ": an archive keeps the contents and names of files only.";

std::string WithoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && folder.back() == plat::kFolderSeparator) folder.pop_back();
    return folder;
}

}  // namespace

int CountRefused(const std::string& names) {
    return static_cast<int>(std::count(names.begin(), names.end(), '\n'));
}

std::string WithThousands(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

std::string RefusedNamesText(const std::string& names, const std::string& reason) {
    constexpr int SHOWN = 10;
    const int count = CountRefused(names);
    if (count <= SHOWN) return names.substr(1) + "\n\n" + reason;
    // Many files refused for one reason: the reason once with the count, then a few names.
    size_t end = 0;
    for (int i = 0; i < SHOWN && end != std::string::npos; ++i) end = names.find('\n', end + 1);
    return reason + "\n" + WithThousands(count) + " files were refused, among them:" + names.substr(0, end) +
           "\nand " + WithThousands(count - SHOWN) + " more.";
}

void CTessarinDlg::OnAddFiles() {
    if (RefuseWhenBusy()) return;
    EnsureWorkFolder();
    FileDialogRequest request;
    request.title = "Add Files..";
    request.filter = "All Files (*.*) | *.*||";
    request.allowMultiple = true;
    request.mustExist = true;
    const std::vector<std::string> chosen = ui.OpenFileDialog(request);
    ClearRefusals();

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
        if (AddFileRow(path, "") == 1) dialog.Append(path, "");
    }
    ReportRefusedNames();  // while the dialog's files still count as given
    fillingDialog_ = nullptr;
    if (dialog.PendingCount() > 0) RunAddFileDialog(dialog);
}

void CTessarinDlg::OnAddFolder() {
    if (RefuseWhenBusy()) return;
    EnsureWorkFolder();
    ClearRefusals();
    const std::string folder =
        ui.ChooseFolder("Select Folder", "Add Folder to archive(Including sub folders)", "");
    if (!folder.empty()) AddFolderFiles(folder, "");
    ReportRefusedNames();

    if (Mode() == WindowMode::OpenedArchive) RunAddFileDialogWithPending();
}

void CTessarinDlg::AddFolderFiles(const std::string& folder, const std::string& relativePath) {
    const std::string base = WithoutTrailingSeparators(folder);
    const std::string ownName = plat::FileNameOf(base);
    if (!ownName.empty() && !IsStorableFolderName(ownName)) {
        unstorableNames += "\n" + base + plat::kFolderSeparator;
        return;
    }
    const std::string extended = ownName.empty() ? relativePath : relativePath + "\\" + ownName;

    std::vector<std::string> names;
    DIR* dir = opendir(base.c_str());
    if (!dir) {
        // Files the person cannot read are never left out without a word.
        ui.MessageBox("Error occured while trying to access " + base + ": " + std::strerror(errno), "",
                      MsgButtons::Ok, MsgIcon::None);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    if (names.empty() && !relativePath.empty()) ++skippedItems.emptyFolders;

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
        const bool isLink = S_ISLNK(link.st_mode);
        if (isLink && stat(path.c_str(), &target) != 0) {
            ++skippedItems.brokenLinks;
            continue;
        }
        const mode_t kind = (isLink ? target : link).st_mode;
        if (!S_ISREG(kind)) {
            if (S_ISDIR(kind)) ++skippedItems.folderLinks;
            else if (S_ISFIFO(kind)) ++skippedItems.pipes;
            else if (S_ISSOCK(kind)) ++skippedItems.sockets;
            else ++skippedItems.devices;
            continue;
        }
        // The archive and the files its writers keep beside it are never its own input.
        if (IsArchiveOrCompanion(path)) continue;
        if (AddFileRow(path, extended) == 1 && Mode() == WindowMode::OpenedArchive)
            AddPending(path, extended);
    }
}

void CTessarinDlg::AddPending(const std::string& path, const std::string& relativePath) {
    sourcePaths.push_back(path);
    companionPaths.push_back(relativePath);
}

void CTessarinDlg::ClearRefusals() {
    duplicateNames.clear();
    overflowNames.clear();
    unstorableNames.clear();
    archiveItself.clear();
    skippedItems.Clear();
}

void CTessarinDlg::ReportRefusedNames() {
    const int given = CountedRows() + CountRefused(overflowNames);
    ShowRefused(archiveItself, "This is the archive itself: an archive cannot hold itself.", MsgIcon::Exclamation);
    ShowRefused(unstorableNames,
                "These names cannot be stored in an archive: a backslash, a control character, a name of "
                "dots and spaces only or a name starting like a drive (\"c:\") would come back as another "
                "name, or not at all.",
                MsgIcon::Exclamation);
    ShowRefused(duplicateNames, DUPLICATE_TEXT, MsgIcon::None);
    ShowRefused(overflowNames,
                "The archive is full: it can hold at most " + std::to_string(MaxUserRows()) + " files; " +
                    WithThousands(given) + " were given.",
                MsgIcon::Exclamation);
    if (skippedItems.Any()) {
        ui.MessageBox(SkippedItemsSummary(skippedItems) + SKIPPED_TEXT, SKIPPED_CAPTION, MsgButtons::Ok,
                      MsgIcon::Information);
        skippedItems.Clear();
    }
}

void CTessarinDlg::ShowRefused(std::string& names, const std::string& reason, MsgIcon icon) {
    if (names.empty()) return;
    ui.MessageBox(RefusedNamesText(names, reason), REFUSED_CAPTION, MsgButtons::Ok, icon);
    names.clear();
}

void CTessarinDlg::RunAddFileDialog(CAddFileDlg& dialog) {
    dialog.BuildRows();
    ui.RunAddFileDialog(dialog);
    dialog.JoinWorker();
    OfferReopen();
}
