/*
 * Picks a start folder in three tries: the folder part of the given name if it is an existing
 * absolute folder, then the Last entry of the Folders section, then HOME, with "/" as the last
 * fallback. RememberFolderOf writes that entry back for a chosen path.
 */
#include "views/startfolder.h"

#include <cstdlib>

#include "platform/files.h"

namespace {

constexpr char kSection[] = "Folders";
constexpr char kLastFolder[] = "Last";

std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Empty and relative folders are refused, which keeps the working folder out.
bool UsableFolder(const std::string& folder) { return !folder.empty() && folder[0] == '/' && plat::FolderExists(folder); }

}  // namespace

StartPlace StartPlaceFor(const std::string& initialName, const plat::Profile& profile) {
    StartPlace place;
    place.name = initialName;
    const auto slash = initialName.rfind('/');
    if (slash != std::string::npos) {
        // A slash at index 0 means the root, so "/a.txt" gives folder "/" and name "a.txt".
        const std::string given = slash == 0 ? "/" : initialName.substr(0, slash);
        // The name loses its folder part even when that folder is unusable and a fallback folder
        // is used.
        place.name = initialName.substr(slash + 1);
        if (UsableFolder(given)) {
            place.folder = WithoutTrailingSlashes(given);
            return place;
        }
    }
    const std::string last = profile.GetString(kSection, kLastFolder);
    if (UsableFolder(last)) {
        place.folder = WithoutTrailingSlashes(last);
        return place;
    }
    const char* home = std::getenv("HOME");
    place.folder = home && UsableFolder(home) ? WithoutTrailingSlashes(home) : "/";
    return place;
}

void RememberFolderOf(const std::string& chosenPath, plat::Profile& profile) {
    const auto slash = chosenPath.rfind('/');
    if (slash == std::string::npos) return;
    const std::string folder = slash == 0 ? "/" : chosenPath.substr(0, slash);
    if (UsableFolder(folder)) profile.SetString(kSection, kLastFolder, folder);
}
