/*
 * Moves a finished working file to its entry's destination. PlaceEntry opens the entry's folder
 * through an OpenDestination, which reuses it for consecutive entries of one folder. It checks
 * what is at the file name and asks before replacing a file, then calls Place. Each outcome of
 * CDestinationFolder is mapped to a PlaceEntryOutcome, and any failure makes the OpenDestination
 * forget its folder.
 */
#include "operations/placeentry.h"

#include "archive/destinationfolder.h"
#include "archive/entryname.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// A plain text prefix test; an empty folder contains nothing.
bool IsInside(const std::string& path, const std::string& folder) {
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0;
}

}  // namespace

std::string EntryDestinationPath(const std::string& destinationFolder, const std::string& entryName, uint32_t flags) {
    return plat::WithTrailingSeparator(destinationFolder) +
           FolderPartToRelativePath(SplitEntryName(entryName).folderPart) + DisplayName(entryName, flags);
}

PlaceResult OpenDestination::Open(const std::string& destinationFolder, const std::string& relativeFolder) {
    // Reused only when a folder is held and both strings match exactly.
    if (folder_ && destination_ == destinationFolder && relative_ == relativeFolder)
        return PlaceResult{PlaceOutcome::Placed, "", 0};
    folder_ = std::make_unique<CDestinationFolder>();
    const PlaceResult opened = folder_->Open(destinationFolder, relativeFolder, true);
    if (opened.outcome == PlaceOutcome::Placed) {
        destination_ = destinationFolder;
        relative_ = relativeFolder;
    } else {
        // Nothing is held after a failed open, so Folder may be used only after a Placed result,
        // as PlaceEntry does.
        folder_.reset();
    }
    return opened;
}

PlaceEntryResult PlaceEntry(const std::string& destinationFolder, const std::string& finishedFile,
                            const std::string& entryName, uint32_t flags, const OverwriteQuestion& ask,
                            unsigned fileMode, OpenDestination& open) {
    const std::string fileName = DisplayName(entryName, flags);
    const std::string target = EntryDestinationPath(destinationFolder, entryName, flags);
    PlaceResult placed = open.Open(destinationFolder, FolderPartToRelativePath(SplitEntryName(entryName).folderPart));
    if (placed.outcome == PlaceOutcome::Placed) {
        const CDestinationFolder& destination = open.Folder();
        const NameState state = destination.StateOf(fileName);
        // A folder at the name is reported before any question, so it is never offered for
        // overwriting.
        if (state == NameState::Folder) return {PlaceEntryOutcome::FolderInTheWay, destination.PathOf(fileName), 0};
        // A link at the name counts as an existing file: it is replaced, never followed.
        if (state == NameState::Other && ask) {
            const OverwriteAnswer answer = ask(destination.PathOf(fileName));
            if (answer == OverwriteAnswer::No) return {PlaceEntryOutcome::Declined, target, 0};
            if (answer == OverwriteAnswer::Stop) return {PlaceEntryOutcome::Stopped, target, 0};
        }
        placed = destination.Place(finishedFile, fileName, static_cast<mode_t>(fileMode));
    }
    switch (placed.outcome) {
        case PlaceOutcome::Placed: return {PlaceEntryOutcome::Placed, target, 0};
        case PlaceOutcome::FolderInTheWay: return {PlaceEntryOutcome::FolderInTheWay, placed.offendingPath, 0};
        case PlaceOutcome::LinkInPath: return {PlaceEntryOutcome::LinkInPath, placed.offendingPath, 0};
        case PlaceOutcome::Failed: break;
    }
    // Only failures get here; forgetting makes the next entry walk and check the way again.
    open.Forget();
    // The working copy is never named: the file it was to become is.
    const std::string workingFolder = finishedFile.substr(0, finishedFile.size() - plat::FileNameOf(finishedFile).size());
    // A failure with no path, or one inside the working file's folder, is reported as the target,
    // so the person sees where the file was to go.
    const bool aboutWorkingFile = placed.offendingPath.empty() || IsInside(placed.offendingPath, workingFolder);
    return {PlaceEntryOutcome::Unwritable, aboutWorkingFile ? target : placed.offendingPath, placed.error};
}
