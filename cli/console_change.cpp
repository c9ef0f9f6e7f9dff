#include "console_change.h"

#include "archive/archivelock.h"
#include "bindings/changemessages.h"
#include "console_callback.h"
#include "platform/systemreason.h"

std::string ChangeFailureText(const std::string& archivePath, ChangeStep step, const OperationFailure& failure) {
    if (step == ChangeStep::Lock) {
        switch (failure.kind) {
            case FailureKind::ArchiveLocked: return ArchiveBusyText(archivePath);
            case FailureKind::ArchiveNotWritten:
                return LockFailureText(archivePath, failure.path, failure.systemError);
            case FailureKind::ArchiveChangedElsewhere: return ArchiveChangedText(archivePath);
            default: return std::string();
        }
    }
    if (step != ChangeStep::Place) return std::string();
    // The messages name the file the new archive was renamed to.
    const std::string target = ResolveArchiveTarget(archivePath);
    std::string text = "Couldn't create " + target;
    if (failure.kind == FailureKind::ArchiveNotWritten) return plat::WithSystemReason(text, failure.systemError);
    if (failure.path == target) return text + ":\nanother file took its name as the new archive was renamed there";
    return text + ":\n" + failure.path + " was replaced by another file before it could be renamed; " + target +
           " was left as it was";
}

ConsoleRemoval::ConsoleRemoval(ConsoleCallback& console, std::string archivePath)
    : console_(console), archivePath_(std::move(archivePath)) {}

const std::atomic<int>* ConsoleRemoval::StopFlag() const { return console_.StopFlag(); }

void ConsoleRemoval::Failed(const OperationFailure& failure) {
    std::string text;
    if (failure.kind == FailureKind::ArchiveEmpty) {
        text = "An archive must keep at least one file: " + archivePath_ + " was left unchanged.";
    } else if (failure.kind == FailureKind::ArchiveNotWritten && step_ == ChangeStep::Write) {
        text = WithFileReason("Couldn't remove the file(s): " + archivePath_ +
                                  " could not be rewritten and was left unchanged.",
                              failure.path, failure.systemError);
    } else if (failure.kind == FailureKind::ArchiveNotWritten && step_ == ChangeStep::Seal) {
        text = WithFileReason("Couldn't write File finger print:The archive " + archivePath_ + " was left unchanged.",
                              failure.path, failure.systemError);
    } else {
        text = ChangeFailureText(archivePath_, step_, failure);
    }
    console_.Report(failure, text);
}
