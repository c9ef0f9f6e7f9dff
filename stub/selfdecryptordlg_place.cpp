// Placing a plain entry's working file below the destination, and the messages about an
// entry's file that could not be written where it goes.
#include <algorithm>
#include <vector>

#include "archive/destinationfolder.h"
#include "archive/entryname.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/systemreason.h"
#include "stub/destinationsafety.h"
#include "stub/selfdecryptordlg.h"

namespace {

constexpr char EXTRACT_FAILED_TEXT[] = "Error occured: Couldn't Extract file(s)";

constexpr size_t LISTED_AT_MOST = 10;

// One name a line; a long list ends with how many more there are.
std::string ListOf(const std::vector<std::string>& names) {
    std::string list;
    for (size_t i = 0; i < names.size() && i < LISTED_AT_MOST; ++i) list += (i ? "\n" : "") + names[i];
    if (names.size() > LISTED_AT_MOST) list += "\n(and " + std::to_string(names.size() - LISTED_AT_MOST) + " more)";
    return list;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void CSelfDecryptorDlg::ReportFileError(const std::string& fileName) {
    ui_.MessageBox(std::string(EXTRACT_FAILED_TEXT) + "\n" + fileName, "", MsgButtons::Ok, MsgIcon::None);
}

void CSelfDecryptorDlg::ReportUnsafeName(const std::string& entryName) {
    if (std::find(unsafeNames_.begin(), unsafeNames_.end(), entryName) == unsafeNames_.end())
        unsafeNames_.push_back(entryName);
}

void CSelfDecryptorDlg::ReportRefusedEntries() {
    if (!unsafeNames_.empty()) {
        const std::string text = unsafeNames_.size() == 1
                                     ? "Unsafe file name in the archive; the file was not extracted:\n"
                                     : "Unsafe file name in the archive; these " + std::to_string(unsafeNames_.size()) +
                                           " files were not extracted:\n";
        ui_.MessageBox(text + ListOf(unsafeNames_), "", MsgButtons::Ok, MsgIcon::Stop);
    }
    if (!unsafeFolders_.empty())
        ui_.MessageBox("Nothing was extracted into these folders, which other users own or can write to:\n" +
                           ListOf(unsafeFolders_) + "\nThey could read the files or replace them.",
                       "", MsgButtons::Ok, MsgIcon::Stop);
    unsafeNames_.clear();
    unsafeFolders_.clear();
}

bool CSelfDecryptorDlg::CheckDestinationIsSafe(const std::string& destination) {
    const FolderSafety safety = SafetyOfFolderOrParent(destination);
    if (safety == FolderSafety::Safe || safety == FolderSafety::Missing) return true;
    ui_.MessageBox("The folder:\n\n" + destination + "\n\n" + WhyUnsafe(safety), "", MsgButtons::Ok,
                   MsgIcon::Exclamation);
    return false;
}

bool CSelfDecryptorDlg::EntryFoldersAreSafe(const PayloadEntry& entry) {
    std::string folder = plat::WithTrailingSeparator(engine_.destinationFolder);
    const std::string relative = FolderPartToRelativePath(SplitEntryName(entry.name).folderPart);
    for (size_t start = 0; start < relative.size();) {
        const size_t end = relative.find(plat::kFolderSeparator, start);
        const size_t stop = end == std::string::npos ? relative.size() : end;
        folder += relative.substr(start, stop - start);
        const FolderSafety safety = SafetyOfFolder(folder);
        if (safety == FolderSafety::OthersCanWrite || safety == FolderSafety::OtherOwner) {
            if (std::find(unsafeFolders_.begin(), unsafeFolders_.end(), folder) == unsafeFolders_.end())
                unsafeFolders_.push_back(folder);
            return false;
        }
        folder += plat::kFolderSeparator;
        start = stop + 1;
    }
    return true;
}

void CSelfDecryptorDlg::ReportFolderInTheWay(const std::string& path) {
    ui_.MessageBox("A folder is in the way; the file was not extracted:\n" + path, "", MsgButtons::Ok,
                   MsgIcon::Stop);
}

void CSelfDecryptorDlg::ReportLinkInPath(const std::string& fileName, const std::string& link) {
    ui_.MessageBox("Couldn't extract " + fileName + ":\n" + link +
                       " is a symbolic link; nothing is written through it.",
                   "", MsgButtons::Ok, MsgIcon::Stop);
}

void CSelfDecryptorDlg::ReportEntryOutcome(const PayloadEntry& entry, int result) {
    const std::string fileName = DisplayName(entry.name, entry.flags);
    if (result == -1 && engine_.LastKept() == CEngineBindings::Kept::FolderInTheWay)
        ReportFolderInTheWay(engine_.destinationFolder +
                             FolderPartToRelativePath(SplitEntryName(entry.name).folderPart) + fileName);
    // The entry's working file could not be read: the file is named, never its working copy.
    if (result == -3) ReportFileError(plat::WithSystemReason(fileName, engine_.LastFileError()));
}

int CSelfDecryptorDlg::PlacePlainEntry(const std::string& entryName) {
    if (!IsSafeEntryName(entryName)) {
        ReportUnsafeName(entryName);
        return -1;
    }
    const EntryNameParts parts = SplitEntryName(entryName);
    const std::string source = plat::WithTrailingSeparator(engine_.workFolder) + WorkingFileName(parts.fileName);
    CDestinationFolder destination;
    PlaceResult placed = destination.Open(engine_.destinationFolder, FolderPartToRelativePath(parts.folderPart), true);
    if (placed.outcome == PlaceOutcome::Placed) {
        const NameState state = destination.StateOf(parts.fileName);
        if (state == NameState::Folder) {
            ReportFolderInTheWay(destination.PathOf(parts.fileName));
            return -1;
        }
        // A link at the name counts as an existing file: it is replaced, never followed.
        if (state == NameState::Other && !overwriteWithoutPrompting && !AskOverwrite(ui_, parts.fileName)) return -1;
        placed = destination.Place(source, parts.fileName, plat::DefaultFileMode());
    }
    switch (placed.outcome) {
        case PlaceOutcome::Placed: return 0;
        case PlaceOutcome::FolderInTheWay: ReportFolderInTheWay(placed.offendingPath); return -1;
        case PlaceOutcome::LinkInPath: ReportLinkInPath(parts.fileName, placed.offendingPath); return -1;
        case PlaceOutcome::Failed: break;
    }
    const std::string target = engine_.destinationFolder + FolderPartToRelativePath(parts.folderPart) + parts.fileName;
    const bool aboutWorkingFile = placed.offendingPath.empty() || StartsWith(placed.offendingPath, engine_.workFolder);
    ReportFileError(plat::WithSystemReason(aboutWorkingFile ? target : placed.offendingPath, placed.error));
    return -2;
}
