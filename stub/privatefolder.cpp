#include "stub/privatefolder.h"

#include <cstdlib>

#include "bindings/workfolder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "stub/destinationsafety.h"
#include "stub/termination.h"

namespace {
constexpr char PRIVATE_FOLDER_PREFIX[] = "vas";
}

std::string SafeTemporaryFolder(const std::string& preferred) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    for (const std::string& folder : {preferred, std::string(runtime ? runtime : ""), std::string("/tmp")})
        if (!folder.empty() && SafetyOfFolder(folder) == FolderSafety::Safe) return plat::WithTrailingSeparator(folder);
    return "";
}

bool CPrivateFolder::Create(const std::string& tempFolder) {
    Remove();
    // Made like a work folder and marked alive like one, so that a folder an ended
    // self-decryptor could not remove (killed, power lost) is swept at the next start of
    // any of the programs.
    path_ = plat::CreateUniqueTempFolder(tempFolder, PRIVATE_FOLDER_PREFIX);
    if (path_.empty()) return false;
    MarkWorkFolderAlive(path_);
    SetTerminationCleanupFolder(path_);
    return true;
}

bool CPrivateFolder::Remove() {
    if (path_.empty()) return true;
    const bool removed = ClearWorkFolder(path_) && !plat::FolderExists(path_);
    if (removed) {
        ClearTerminationCleanupFolder(path_);
        path_.clear();
    }
    return removed;
}
