// Opening a destination folder component by component; the same on every system.
#include <errno.h>

#include "archive/archivefolder.h"
#include "archive/destinationfolder.h"
#include "platform/fileio.h"
#include "platform/paths.h"

CDestinationFolder::~CDestinationFolder() {
    if (fd_ >= 0) plat::CloseFile(fd_);
}

PlaceResult CDestinationFolder::Open(const std::string& destination, const std::string& relativeFolder,
                                     bool create) {
    if (fd_ >= 0) plat::CloseFile(fd_);
    fd_ = -1;
    path_ = plat::WithTrailingSeparator(destination);
    // The destination itself may be reached through a link: the person chose it.
    int current = OpenChosenFolder(path_);
    if (current < 0) return PlaceResultOf(PlaceOutcome::Failed, path_, errno);

    size_t start = 0;
    while (start < relativeFolder.size()) {
        size_t end = relativeFolder.find_first_of(kRelativeFolderSeparators, start);
        if (end == std::string::npos) end = relativeFolder.size();
        const std::string component = relativeFolder.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        const std::string here = path_ + component;
        bool link = false;
        const int next = OpenFolderBelow(current, component, create, &link);
        if (next < 0) {
            const int error = errno;
            plat::CloseFile(current);
            return link ? PlaceResultOf(PlaceOutcome::LinkInPath, here) : PlaceResultOf(PlaceOutcome::Failed, here, error);
        }
        plat::CloseFile(current);
        current = next;
        path_ = here + plat::kFolderSeparator;
    }
    fd_ = current;
    // What a killed extraction left here goes before anything new is placed.
    if (create) SweepPartialCopies(fd_);
    return PlaceResultOf(PlaceOutcome::Placed);
}
