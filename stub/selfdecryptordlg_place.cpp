// What an extraction tells the recipient: its progress, the overwrite question, and the
// messages about entries that could not be extracted or written where they go.
#include <algorithm>
#include <vector>

#include "archive/entryname.h"
#include "operations/namedfiles.h"
#include "platform/paths.h"
#include "platform/systemreason.h"
#include "stub/destinationsafety.h"
#include "stub/selfdecryptordlg.h"

namespace {

constexpr char EXTRACT_FAILED_TEXT[] = "Error occured: Couldn't Extract file(s)";


}  // namespace

// Shown at once, one message per call, unlike unsafe names and folders, which wait for the end of
// the command.
void CSelfDecryptorDlg::ReportFileError(const std::string& fileName) {
    ui_.MessageBox(std::string(EXTRACT_FAILED_TEXT) + "\n" + fileName, "", MsgButtons::Ok, MsgIcon::None);
}

// Each name is kept once, however often it is reported; ReportRefusedEntries shows the list and
// empties it.
void CSelfDecryptorDlg::ReportUnsafeName(const std::string& entryName) {
    if (std::find(unsafeNames_.begin(), unsafeNames_.end(), entryName) == unsafeNames_.end())
        unsafeNames_.push_back(entryName);
}

// Runs at the end of each command and shows at most one message for names and one for folders.
// Both lists are then emptied, so the next command starts without them.
void CSelfDecryptorDlg::ReportRefusedEntries() {
    if (!unsafeNames_.empty()) {
        // One name gives the singular text; three give "these 3 files".
        const std::string text = unsafeNames_.size() == 1
                                     ? "Unsafe file name in the archive; the file was not extracted:\n"
                                     : "Unsafe file name in the archive; these " + std::to_string(unsafeNames_.size()) +
                                           " files were not extracted:\n";
        ui_.MessageBox(text + NamedFilesText(unsafeNames_), "", MsgButtons::Ok, MsgIcon::Stop);
    }
    if (!unsafeFolders_.empty())
        ui_.MessageBox("Nothing was extracted into these folders, which other users own or can write to:\n" +
                           NamedFilesText(unsafeFolders_) + "\nThey could read the files or replace them.",
                       "", MsgButtons::Ok, MsgIcon::Stop);
    unsafeNames_.clear();
    unsafeFolders_.clear();
}

bool CSelfDecryptorDlg::CheckDestinationIsSafe(const std::string& destination) {
    const FolderSafety safety = SafetyOfFolderOrParent(destination);
    // Safe and Missing pass, because PrepareExtraction creates a missing destination and checks it
    // again once it exists. Any other result is explained with WhyUnsafe and refused.
    if (safety == FolderSafety::Safe || safety == FolderSafety::Missing) return true;
    ui_.MessageBox("The folder:\n\n" + destination + "\n\n" + WhyUnsafe(safety), "", MsgButtons::Ok,
                   MsgIcon::Exclamation);
    return false;
}

void CSelfDecryptorDlg::ReportUnsafeFolder(const std::string& folder) {
    if (std::find(unsafeFolders_.begin(), unsafeFolders_.end(), folder) == unsafeFolders_.end())
        unsafeFolders_.push_back(folder);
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

CStubExtraction::CStubExtraction(CSelfDecryptorDlg& window, StubProgressTexts texts, std::string firstRowName)
    : window_(window), texts_(texts), firstRowName_(std::move(firstRowName)) {}

// Points at the progress window's cancel flag, so it can only be asked for after PrepareExtraction
// has made progress_.
const std::atomic<int>* CStubExtraction::StopFlag() const { return &window_.progress_->cancelFlag; }

void CStubExtraction::Stage(const ExtractEntryInfo& entry, ExtractStage stage) {
    CProgressModel& p = *window_.progress_;
    switch (stage) {
        case ExtractStage::Copying:
            // For a new entry, its details are kept for labels and failure messages, and its
            // progress restarts at step 0.
            current_ = entry;
            reached_ = 0;
            if (texts_ == StubProgressTexts::Selected) {
                p.SetProcessLabel(entry.storedName);
                p.SetFileLabel("Extracting...");
                p.SetProcessPosition(0);
            } else {
                p.SetProcessLabel("Extracting Files");
                p.SetFileLabel(NameWithoutSuffixes(entry.storedName, entry.flags));
            }
            break;
        case ExtractStage::Decrypting: Reach(1); break;
        case ExtractStage::Uncompressing: Reach(2); break;
        case ExtractStage::Placing: Reach(3); break;
        case ExtractStage::Done:
        // -1 makes later Reach calls do nothing and makes Failed name the first row's file instead
        // of this finished or refused entry.
        case ExtractStage::Refused: reached_ = -1; break;
    }
}

void CStubExtraction::Reach(int step) {
    CProgressModel& p = *window_.progress_;
    const bool selected = texts_ == StubProgressTexts::Selected;
    // Walks one step at a time, so a stage that never comes still gives its bar step and label:
    // with reached_ at 1, Reach(3) passes through 2 ("UnCompressing...") and then 3.
    while (reached_ >= 0 && reached_ < step) {
        ++reached_;
        // The process bar steps at each of steps 1 to 3 (33 each with Extract's step), and the
        // file bar only at step 3.
        if (selected) {
            if (reached_ == 3) p.StepFile();
            p.StepProcess();
            if (reached_ == 1) p.SetFileLabel("Decrypting...");
            if (reached_ == 2) p.SetFileLabel("UnCompressing...");
        } else {
            // The lower bar follows the steps, the upper one the files.
            p.StepFile();
            if (reached_ == 3) p.StepProcess();
            if (reached_ == 1) p.SetProcessLabel("Decrypting Files...");
            if (reached_ == 2) p.SetProcessLabel("Uncompressing Files...");
            if (reached_ < 3) p.SetFileLabel(current_.fileName);
        }
    }
}

// Only the entry's file name is put to the person; the existing path and the storedPlain flag are
// not used.
OverwriteAnswer CStubExtraction::AskOverwrite(const ExtractEntryInfo& entry, const std::string&, bool) {
    return ::AskOverwrite(window_.ui_, entry.fileName) ? OverwriteAnswer::Yes : OverwriteAnswer::No;
}

void CStubExtraction::EngineMessages(const std::vector<DeferredMessage>& messages) {
    // Names the entry by its relative folder and file name, so a failed-uncompression line says
    // which file; it is cleared afterwards so later messages name none.
    window_.engineMessages_.SetCurrentFile(
        FolderPartToRelativePath(SplitEntryName(current_.storedName).folderPart) + current_.fileName);
    ShowMessages(messages, window_.engineMessages_);
    window_.engineMessages_.SetCurrentFile("");
}

bool CStubExtraction::MayWriteInto(const std::string& folder) const {
    const FolderSafety safety = SafetyOfFolder(folder);
    // Only OthersCanWrite and OtherOwner refuse; every other result, Missing included, allows
    // writing.
    return safety != FolderSafety::OthersCanWrite && safety != FolderSafety::OtherOwner;
}

void CStubExtraction::Failed(const OperationFailure& failure) {
    const std::string reason = plat::WithSystemReason(failure.path, failure.systemError);
    switch (failure.kind) {
        // These are gathered, not shown, and appear together in ReportRefusedEntries at the end of
        // the command.
        case FailureKind::UnsafeName: window_.ReportUnsafeName(failure.path); break;
        case FailureKind::UnsafeFolder: window_.ReportUnsafeFolder(failure.path); break;
        // These three name the file in hand, or the first row's file when no entry is under way,
        // as when the archive cannot be read before the first entry starts.
        case FailureKind::ArchiveUnreadable:
        case FailureKind::ArchiveChangedElsewhere:
        case FailureKind::ArchiveDamaged:
            // The recipient knows their files, not the program's insides: the file in hand.
            window_.ReportFileError(reached_ >= 0 ? current_.fileName : firstRowName_);
            break;
        case FailureKind::WorkFolderFull:
        case FailureKind::WorkFolderUnusable:
            // Reworded to name the temporary folder the recipient can free.
            window_.engineMessages_.MessageBox(reason, "", MsgButtons::Ok, MsgIcon::None);
            break;
        case FailureKind::DecodeFailed:
            // Without a reason the bindings have said why.
            if (failure.systemError != 0)
                window_.ReportFileError(plat::WithSystemReason(current_.fileName, failure.systemError));
            break;
        case FailureKind::FolderInTheWay: window_.ReportFolderInTheWay(failure.path); break;
        case FailureKind::LinkInPath: window_.ReportLinkInPath(current_.fileName, failure.path); break;
        // Any other kind shows the failing path with its system reason.
        default: window_.ReportFileError(reason); break;
    }
}
