// Work folders that say they are alive, and the sweep of the ones whose process died, on
// Windows: the marker is held open without sharing for as long as its process lives, so
// only a sweep that finds no living holder can open it for deletion.
#include <errno.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "bindings/workfolder.h"
#include "bindings/workfolder_marks.h"
#include "platform/fileidentity.h"
#include "platform/files.h"
#include "platform/heldfolder.h"
#include "platform/paths.h"
#include "platform/widetext.h"

namespace workfolder_marks {

bool HoldsMarkerOf(int held, const std::string& folder) {
    return plat::IdentityOfDescriptor(held).SameFileAs(plat::IdentityOfPath(folder + WORK_FOLDER_MARKER));
}

int HoldNewMarker(const std::string& folder) {
    // Reading shared only: while this handle lives no one can remove or rename the marker.
    const HANDLE file = CreateFileW(plat::WideOf(folder + WORK_FOLDER_MARKER).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    BY_HANDLE_FILE_INFORMATION info;
    const int fd = GetFileInformationByHandle(file, &info) &&
                           !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
                       ? _open_osfhandle(reinterpret_cast<intptr_t>(file), 0)
                       : -1;
    if (fd < 0) CloseHandle(file);
    return fd;
}

}  // namespace workfolder_marks

int SweepDeadWorkFolders(const std::string& tempFolder) {
    const std::string temp = workfolder_marks::Normalised(tempFolder);
    int removed = 0;
    for (const plat::FolderEntry& entry : plat::FolderEntries(temp)) {
        if (!entry.isFolder || !workfolder_marks::LooksLikeWorkFolderName(entry.name)) continue;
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
