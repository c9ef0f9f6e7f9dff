#include "stub/privatefolder.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "stub/termination.h"

namespace {
constexpr char PRIVATE_FOLDER_PREFIX[] = "vas";
}

bool CPrivateFolder::Create(const std::string& tempFolder) {
    Remove();
    path_ = plat::CreateUniqueTempFolder(tempFolder, PRIVATE_FOLDER_PREFIX);
    if (!path_.empty()) SetTerminationCleanupFolder(path_);
    return !path_.empty();
}

bool CPrivateFolder::Remove() {
    if (path_.empty()) return true;
    const bool removed = plat::RemoveFolderTree(path_) && !plat::FolderExists(path_);
    if (removed) {
        ClearTerminationCleanupFolder(path_);
        path_.clear();
    }
    return removed;
}
