#include "console_extraction.h"

#include "archive/entryname.h"
#include "bindings/changemessages.h"
#include "console_callback.h"
#include "platform/systemreason.h"

namespace {

constexpr char EXTRACT_FAILED_TEXT[] = "Error occured: Couldn't Extract file(s)";
// The share of the progress line the entries fill; clearing the work folder is the rest.
constexpr int ENTRIES_PERCENT = 90;

const char* StageLabel(ExtractStage stage) {
    switch (stage) {
        case ExtractStage::Decrypting: return "Decrypting...";
        case ExtractStage::Uncompressing: return "Uncompressing...";
        default: return "Extracting Files...";
    }
}

}  // namespace

ConsoleExtraction::ConsoleExtraction(ConsoleCallback& console, UiHost& ui, int entries, bool showProgress)
    : console_(console), ui_(ui), entries_(entries > 0 ? entries : 1), showProgress_(showProgress) {
    if (showProgress_) console_.Progress("Extracting Files...", "", 0);
}

const std::atomic<int>* ConsoleExtraction::StopFlag() const { return console_.StopFlag(); }

void ConsoleExtraction::Stage(const ExtractEntryInfo& entry, ExtractStage stage) {
    if (stage == ExtractStage::Copying || stage == ExtractStage::Placing) entryStarted_.store(true);
    if (!showProgress_ || stage == ExtractStage::Placing) inHand_ = entry.fileName;
    if (stage == ExtractStage::Done || stage == ExtractStage::Refused) ++finished_;
    if (!showProgress_) return;
    // Copying, decrypting and uncompressing come from the threads; the rest in order.
    console_.Progress(StageLabel(stage), NameWithoutSuffixes(entry.storedName, entry.flags),
                      finished_ * ENTRIES_PERCENT / entries_);
}

OverwriteAnswer ConsoleExtraction::AskOverwrite(const ExtractEntryInfo& entry, const std::string& existingPath,
                                                bool storedPlain) {
    // A plain entry's question names the whole path, a decoded one's the file's name.
    const bool yes = console_.AskOverwrite(storedPlain ? existingPath : entry.fileName);
    if (console_.Cancelled()) return OverwriteAnswer::Stop;
    if (!yes) keptAny_ = true;
    return yes ? OverwriteAnswer::Yes : OverwriteAnswer::No;
}

void ConsoleExtraction::EngineMessages(const std::vector<DeferredMessage>& messages) {
    ShowMessages(messages, ui_);
}

void ConsoleExtraction::Failed(const OperationFailure& failure) { console_.Report(failure, TextOf(failure)); }

std::string ConsoleExtraction::TextOf(const OperationFailure& failure) const {
    switch (failure.kind) {
        case FailureKind::ArchiveUnreadable: return UnreadableArchiveText(failure.path, failure.systemError);
        case FailureKind::ArchiveChangedElsewhere: return ArchiveChangedText(failure.path);
        case FailureKind::UnsafeName:
            return "Unsafe file name in the archive; the file was not extracted:\n" + failure.path;
        case FailureKind::FolderInTheWay: return "A folder is in the way; the file was not extracted:\n" + failure.path;
        case FailureKind::LinkInPath:
            return "Couldn't extract " + inHand_ + ":\n" + failure.path +
                   " is a symbolic link; nothing is written through it.";
        case FailureKind::DecodeFailed:
            // Without a reason the engine has said why.
            if (failure.systemError == 0) return std::string();
            return std::string(EXTRACT_FAILED_TEXT) + "\n" + plat::WithSystemReason(inHand_, failure.systemError);
        case FailureKind::DestinationUnwritable:
            return std::string(EXTRACT_FAILED_TEXT) + "\n" +
                   plat::WithSystemReason(failure.path.empty() ? inHand_ : failure.path, failure.systemError);
        case FailureKind::ArchiveDamaged:
        case FailureKind::WorkFolderFull:
        case FailureKind::WorkFolderUnusable: {
            // The directory unreadable says no more than its reason; a named file's copy
            // names the file.
            const std::string reason = plat::WithSystemReason(failure.path, failure.systemError);
            if (!entryStarted_.load())
                return failure.systemError ? std::string(EXTRACT_FAILED_TEXT) + "\n" + reason : EXTRACT_FAILED_TEXT;
            if (!showProgress_) return std::string(EXTRACT_FAILED_TEXT) + "\n" + inHand_ + ":\n" + reason;
            return std::string(EXTRACT_FAILED_TEXT) + "\n" + reason;
        }
        default:
            return std::string(EXTRACT_FAILED_TEXT) + "\n" + plat::WithSystemReason(failure.path, failure.systemError);
    }
}
