// Placing a plain entry's working file below the destination, and the messages about an
// entry's file that could not be written where it goes.
#include "archive/destinationfolder.h"
#include "archive/entryname.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/systemreason.h"
#include "stub/selfdecryptordlg.h"

namespace {

constexpr char EXTRACT_FAILED_TEXT[] = "Error occured: Couldn't Extract file(s)";

bool StartsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void CSelfDecryptorDlg::ReportFileError(const std::string& fileName) {
    ui_.MessageBox(std::string(EXTRACT_FAILED_TEXT) + "\n" + fileName, "", MsgButtons::Ok, MsgIcon::None);
}

void CSelfDecryptorDlg::ReportUnsafeName(const std::string& entryName) {
    ui_.MessageBox("Unsafe file name in the archive; the file was not extracted:\n" + entryName, "",
                   MsgButtons::Ok, MsgIcon::Stop);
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
