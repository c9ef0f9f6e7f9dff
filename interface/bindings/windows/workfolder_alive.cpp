// Work folders that say they are alive, and the sweep of the ones whose process died, on
// Windows: the marker is held open without sharing for as long as its process lives, so
// only a sweep that finds no living holder can open it for deletion.
#include <errno.h>
#include <io.h>
#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "bindings/privatefiles.h"
#include "bindings/workfolder.h"
#include "bindings/workfolder_marks.h"
#include "platform/fileidentity.h"
#include "platform/files.h"
#include "platform/heldfolder.h"
#include "platform/paths.h"
#include "platform/widetext.h"

namespace {

constexpr char WORK_FOLDER_PREFIX[] = "vas";
constexpr size_t UNIQUE_PART = 6;  // the unique part of CreateUniqueTempFolder's names

std::mutex marksMutex;
std::map<std::string, int>& Marks() {  // folder (ending in the separator) -> held marker descriptor
    static std::map<std::string, int> marks;
    return marks;
}

std::string Normalised(const std::string& folder) { return plat::WithTrailingSeparator(folder); }

bool LooksLikeWorkFolderName(const std::string& name) {
    const size_t prefix = sizeof WORK_FOLDER_PREFIX - 1;
    return name.size() == prefix + UNIQUE_PART && name.compare(0, prefix, WORK_FOLDER_PREFIX) == 0;
}

bool SameFile(const plat::FileIdentity& a, const plat::FileIdentity& b) {
    return a.Known() && b.Known() && a.device == b.device && a.inode == b.inode;
}

}  // namespace

namespace workfolder_marks {

void Forget(const std::string& folder) {
    std::lock_guard<std::mutex> guard(marksMutex);
    auto found = Marks().find(Normalised(folder));
    if (found == Marks().end()) return;
    _close(found->second);
    Marks().erase(found);
}

}  // namespace workfolder_marks

bool MarkWorkFolderAlive(const std::string& folder) {
    if (folder.empty()) return false;
    const std::string path = Normalised(folder);
    const std::string marker = path + WORK_FOLDER_MARKER;
    std::lock_guard<std::mutex> guard(marksMutex);
    auto found = Marks().find(path);
    if (found != Marks().end()) {
        // Still ours only if the marker we hold is the one in the folder now.
        if (SameFile(plat::IdentityOfDescriptor(found->second), plat::IdentityOfPath(marker))) return true;
        _close(found->second);
        Marks().erase(found);
    }
    // Whatever is made in it from now on is owner-only.
    KeepNewFilesPrivate(path);
    // Reading shared only: while this handle lives no one can remove or rename the marker.
    const HANDLE file = CreateFileW(plat::WideOf(marker).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const int fd = GetFileInformationByHandle(file, &info) &&
                           !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
                       ? _open_osfhandle(reinterpret_cast<intptr_t>(file), 0)
                       : -1;
    if (fd < 0) {
        CloseHandle(file);
        return false;
    }
    Marks()[path] = fd;
    return true;
}

int SweepDeadWorkFolders(const std::string& tempFolder) {
    const std::string temp = Normalised(tempFolder);
    int removed = 0;
    for (const plat::FolderEntry& entry : plat::FolderEntries(temp)) {
        if (!entry.isFolder || !LooksLikeWorkFolderName(entry.name)) continue;
        const std::string folder = temp + entry.name + plat::kFolderSeparator;
        // Not through a link, and its marker opened for deletion without sharing: refused
        // while the living process holds it.
        const int held = plat::HoldFolder(folder, false);
        if (held < 0) continue;
        const HANDLE marker =
            CreateFileW(plat::WideOf(folder + WORK_FOLDER_MARKER).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        BY_HANDLE_FILE_INFORMATION info;
        const bool dead = marker != INVALID_HANDLE_VALUE && GetFileInformationByHandle(marker, &info) &&
                          !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
        _close(held);
        // The tree removal never follows a reparse point below the folder.
        if (dead && plat::RemoveFolderTree(folder)) ++removed;
    }
    return removed;
}

int SweepDeadWorkFolders() { return SweepDeadWorkFolders(plat::TempFolder()); }
