/*
 * Validates a folder path one component at a time and, unless only checking, creates each missing
 * level with mkdir. ConfirmAndCreateFolder runs a check pass, asks through UiHost before creating,
 * runs the creating pass, and shows a message box on any failure.
 */
#include "views/foldernames.h"

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/files.h"
#include "port/uihost.h"

bool IsValidFolderName(const std::string& name) {
    if (name.empty()) return false;
    auto isEdge = [](char c) { return c == '\t' || c == ' ' || c == '.'; };
    // Edge tabs, spaces and dots are refused, so "a." and " a" are invalid while "a.b" is valid.
    if (isEdge(name.front()) || isEdge(name.back())) return false;
    return name.find_first_of("\"*/:<>?\\|") == std::string::npos;
}

int CheckOrCreatePath(const std::string& path, bool checkOnly) {
    if (path.empty() || path[0] != '/') return FOLDER_PATH_INVALID;
    // For the root, checking always succeeds, and creating only tests that it exists.
    if (path == "/") return checkOnly || plat::FolderExists(path) ? FOLDER_PATH_OK : FOLDER_PATH_NOT_CREATED;
    // A trailing '/' is refused here, and an inner "//" gives an empty component, which
    // IsValidFolderName refuses.
    if (path.back() == '/') return FOLDER_PATH_INVALID;
    // Nothing is created for a path that is invalid further on.
    if (!checkOnly && CheckOrCreatePath(path, true) != FOLDER_PATH_OK) return FOLDER_PATH_INVALID;

    std::string::size_type start = 1;
    // This walks the components: "/a/b" checks "a" at level "/a", then "b" at level "/a/b", where
    // the last component runs to npos.
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const std::string component =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!IsValidFolderName(component)) return FOLDER_PATH_INVALID;
        if (!checkOnly) {
            const std::string level = path.substr(0, end);
            // mkdir fails for a level that already exists, which is why only the FolderExists test
            // decides.
            mkdir(level.c_str(), 0777);  // what happened is judged below
            if (!plat::FolderExists(level)) return FOLDER_PATH_NOT_CREATED;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return FOLDER_PATH_OK;
}

namespace {

std::string AboutFolder(const std::string& path, const char* tail) {
    return "The folder:\n\n" + path + "\n\n" + tail;
}

int Report(int code, const std::string& path, UiHost& ui) {
    // Report shows the message and passes the code through unchanged.
    const char* tail = code == FOLDER_PATH_INVALID ? "is invalid. Please reenter."
                                                   : "can not be created. Please double check.";
    ui.MessageBox(AboutFolder(path, tail), "", MsgButtons::Ok, MsgIcon::Exclamation);
    return code;
}

}  // namespace

int ConfirmAndCreateFolder(const std::string& path, UiHost& ui) {
    const int checked = CheckOrCreatePath(path, true);
    if (checked != FOLDER_PATH_OK) return Report(checked, path, ui);
    // An existing folder returns 0 without asking.
    if (plat::FolderExists(path)) return 0;
    const MsgAnswer answer =
        ui.MessageBox(AboutFolder(path, "does not exist. Do you want the folder to be created?"), "",
                      MsgButtons::YesNo, MsgIcon::Question);
    if (answer != MsgAnswer::Yes) return -1;
    // This creating pass repeats the check, and levels made before a failing one are left in
    // place.
    const int created = CheckOrCreatePath(path, false);
    if (created != FOLDER_PATH_OK) return Report(created, path, ui);
    return 0;
}
