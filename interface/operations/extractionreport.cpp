/*
 * Tells an extraction's progress and failures to the person through a UiHost. Stage keeps track of
 * the entry in hand and, when the run is not quiet, passes each stage on to ShowStage. Overwrite
 * questions become Yes/No boxes, and each failure kind gets its own text, many of them naming the
 * entry in hand. Two optional callbacks let the caller take over the changed-archive and
 * folder-in-the-way cases.
 */
#include "operations/extractionreport.h"

#include "bindings/changemessages.h"
#include "platform/systemreason.h"
#include "port/uihost.h"

namespace {

constexpr char EXTRACT_FAILED_TEXT[] = "Error occured: Couldn't Extract file(s)";

// A detail of "x" gives EXTRACT_FAILED_TEXT, a newline, and then x.
std::string Extracting(const std::string& detail) { return std::string(EXTRACT_FAILED_TEXT) + "\n" + detail; }

}  // namespace

ExtractionReport::ExtractionReport(UiHost& ui, bool quiet, std::function<void()> changedElsewhere,
                                   std::function<void(const std::string&)> folderInTheWay)
    : ui_(ui),
      quiet_(quiet),
      changedElsewhere_(std::move(changedElsewhere)),
      folderInTheWay_(std::move(folderInTheWay)) {}

void ExtractionReport::Stage(const ExtractEntryInfo& entry, ExtractStage stage) {
    // entryStarted_ is atomic because Copying can arrive on a worker thread while Failed reads it
    // on the calling thread.
    if (stage == ExtractStage::Copying || stage == ExtractStage::Placing) entryStarted_.store(true);
    // Quiet runs work on one thread: the entry being copied is the one in hand.
    if (quiet_ || stage == ExtractStage::Placing) inHand_ = entry.fileName;
    if (!quiet_) ShowStage(entry, stage);
}

OverwriteAnswer ExtractionReport::AskOverwrite(const ExtractEntryInfo& entry, const std::string& existingPath,
                                               bool storedPlain) {
    // A plain file's question names where it goes; a decoded file's, its name.
    const bool yes = storedPlain ? ui_.MessageBox("Overwrite existing file?", existingPath, MsgButtons::YesNo,
                                                  MsgIcon::None) == MsgAnswer::Yes
                                 : ::AskOverwrite(ui_, entry.fileName);
    return yes ? OverwriteAnswer::Yes : OverwriteAnswer::No;
}

void ExtractionReport::EngineMessages(const std::vector<DeferredMessage>& messages) { ShowMessages(messages, ui_); }

void ExtractionReport::Failed(const OperationFailure& failure) {
    // The path with its system reason, used by the archive-damaged and default cases.
    const std::string reason = plat::WithSystemReason(failure.path, failure.systemError);
    switch (failure.kind) {
        case FailureKind::UnsafeName:
            ui_.MessageBox("Unsafe file name in the archive; the file was not extracted:\n" + failure.path, "",
                           MsgButtons::Ok, MsgIcon::Stop);
            break;
        case FailureKind::ArchiveChangedElsewhere:
            // Records that the archive itself was refused, whether or not the caller's callback
            // handles the message.
            archiveRefused_ = true;
            if (changedElsewhere_) changedElsewhere_();
            else ui_.MessageBox(ArchiveChangedText(failure.path), "Error Occured", MsgButtons::Ok, MsgIcon::Stop);
            break;
        case FailureKind::ArchiveUnreadable:
            archiveRefused_ = true;
            Say(UnreadableArchiveText(failure.path, failure.systemError));
            break;
        case FailureKind::ArchiveDamaged:
        case FailureKind::WorkFolderFull:
        case FailureKind::WorkFolderUnusable:
            // The directory unreadable says no more than its reason; a quiet run's copy
            // names the entry.
            if (!entryStarted_.load()) Say(failure.systemError ? Extracting(reason) : EXTRACT_FAILED_TEXT);
            else if (quiet_) Say(Extracting(inHand_ + ":\n" + reason));
            else Say(Extracting(reason));
            break;
        case FailureKind::DecodeFailed:
            // Without a reason the bindings have said why.
            if (failure.systemError) Say(Extracting(plat::WithSystemReason(inHand_, failure.systemError)));
            break;
        case FailureKind::FolderInTheWay:
            if (folderInTheWay_) folderInTheWay_(failure.path);
            else
                ui_.MessageBox("A folder is in the way; the file was not extracted:\n" + failure.path, "",
                               MsgButtons::Ok, MsgIcon::Stop);
            break;
        case FailureKind::LinkInPath:
            ui_.MessageBox("Couldn't extract " + inHand_ + ":\n" + failure.path +
                               " is a symbolic link; nothing is written through it.",
                           "", MsgButtons::Ok, MsgIcon::Stop);
            break;
        case FailureKind::DestinationUnwritable:
            // When the path is empty, the entry in hand is named instead.
            Say(Extracting(plat::WithSystemReason(failure.path.empty() ? inHand_ : failure.path, failure.systemError)));
            break;
        default: Say(Extracting(reason)); break;
    }
}

// An Ok box with no caption and no icon.
void ExtractionReport::Say(const std::string& text) { ui_.MessageBox(text, "", MsgButtons::Ok, MsgIcon::None); }
