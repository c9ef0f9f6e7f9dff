/*
 * Keeps a mutex-guarded, process-wide set of folders whose default access list was made
 * owner-only, so that files created below them need no change of their own. MakeWorkingFilePrivate
 * checks that set before changing the file itself, and ForgetPrivateFolder drops a folder together
 * with every recorded folder below it.
 */
#include "bindings/privatefiles.h"

#include <mutex>
#include <set>

#include "platform/paths.h"
#include "platform/privateaccess.h"

namespace {

std::mutex foldersLock;
std::set<std::string>& PrivateFolders() {  // each ends in the folder separator
    static std::set<std::string> folders;
    return folders;
}

bool IsBelowAPrivateFolder(const std::string& path) {
    const std::lock_guard<std::mutex> hold(foldersLock);
    for (const std::string& folder : PrivateFolders())  // a few work folders at most
        if (path.compare(0, folder.size(), folder) == 0) return true;
    return false;
}

}  // namespace

bool KeepNewFilesPrivate(const std::string& folder) {
    if (folder.empty()) return false;
    if (!plat::GiveOwnerOnlyDefaultAccess(folder)) return false;
    const std::lock_guard<std::mutex> hold(foldersLock);
    // Stored with the separator, so the prefix test matches "/t/a/x" for folder "/t/a" but never
    // "/t/ab/x".
    PrivateFolders().insert(plat::WithTrailingSeparator(folder));
    return true;
}

void ForgetPrivateFolder(const std::string& folder) {
    const std::string base = plat::WithTrailingSeparator(folder);
    const std::lock_guard<std::mutex> hold(foldersLock);
    std::set<std::string>& folders = PrivateFolders();
    // The set is ordered, so every entry starting with base follows lower_bound contiguously; the
    // loop stops at the first that does not.
    for (auto it = folders.lower_bound(base); it != folders.end() && it->compare(0, base.size(), base) == 0;)
        it = folders.erase(it);
}

bool MakeWorkingFilePrivate(const std::string& path) {
    if (IsBelowAPrivateFolder(path)) return true;
    return plat::MakeOwnerOnly(path);
}
