// The markers held by this process and the work folder names; the same on every system.
#include "bindings/workfolder_marks.h"

#include <map>
#include <mutex>

#include "bindings/privatefiles.h"
#include "bindings/workfolder.h"
#include "platform/fileio.h"
#include "platform/paths.h"

namespace workfolder_marks {

namespace {

struct HeldMarkers {
    std::mutex mutex;
    std::map<std::string, int> byFolder;  // folder (ending in the separator) -> marker descriptor
};

constexpr char WORK_FOLDER_PREFIX[] = "vas";
constexpr size_t UNIQUE_PART = 6;  // the unique part of the temporary folder names

HeldMarkers& Held() {
    static HeldMarkers held;
    return held;
}

}  // namespace

std::string Normalised(const std::string& folder) { return plat::WithTrailingSeparator(folder); }

bool LooksLikeWorkFolderName(const std::string& name) {
    const size_t prefix = sizeof WORK_FOLDER_PREFIX - 1;
    return name.size() == prefix + UNIQUE_PART && name.compare(0, prefix, WORK_FOLDER_PREFIX) == 0;
}

void Forget(const std::string& folder) {
    HeldMarkers& held = Held();
    std::lock_guard<std::mutex> guard(held.mutex);
    auto found = held.byFolder.find(Normalised(folder));
    if (found == held.byFolder.end()) return;
    plat::CloseFile(found->second);
    held.byFolder.erase(found);
}

}  // namespace workfolder_marks

bool MarkWorkFolderAlive(const std::string& folder) {
    using namespace workfolder_marks;
    if (folder.empty()) return false;
    const std::string path = Normalised(folder);
    HeldMarkers& held = Held();
    std::lock_guard<std::mutex> guard(held.mutex);
    auto found = held.byFolder.find(path);
    if (found != held.byFolder.end()) {
        // Still ours only if the marker we hold is the one in the folder now.
        if (HoldsMarkerOf(found->second, path)) return true;
        plat::CloseFile(found->second);
        held.byFolder.erase(found);
    }
    // Whatever is made in it from now on is owner-only, whatever the umask (where the file
    // system keeps access lists; elsewhere the bindings make their files so one by one).
    KeepNewFilesPrivate(path);
    const int fd = HoldNewMarker(path);
    if (fd < 0) return false;
    held.byFolder[path] = fd;
    return true;
}

int SweepDeadWorkFolders() { return SweepDeadWorkFolders(plat::TempFolder()); }
