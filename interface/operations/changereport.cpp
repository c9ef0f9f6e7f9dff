/*
 * Turns what an archive change met into message boxes on a UiHost. SayChangeFailure words the
 * failures of the lock and of the rename into place, and returns false for every other step so the
 * caller knows nothing was shown. ChangeReport and RowsReport remember the step last entered and,
 * on a failure, first let a subclass word it through OwnFailure before falling back to the shared
 * wording. RowsReport also words row failures, a full work folder and each original's fate, and
 * holds back originals with other links for one message in OriginalsDone. ProgressClearing moves
 * the progress window's file bar while the work folder is cleared.
 */
#include "operations/changereport.h"

#include <algorithm>

#include "archive/archivelock.h"
#include "bindings/changemessages.h"
#include "bindings/workfolder.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "port/uihost.h"

namespace {

// The caption of most messages here; Original and OriginalsDone use their own.
constexpr char ERROR_CAPTION[] = "Error Occured";

}  // namespace

bool SayChangeFailure(UiHost& ui, const ChangeTarget& target, ChangeStep step, const OperationFailure& failure) {
    const std::string& path = target.archivePath;
    if (step == ChangeStep::Lock) {
        switch (failure.kind) {
            case FailureKind::ArchiveLocked:
                ui.MessageBox(ArchiveBusyText(path), ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                return true;
            case FailureKind::ArchiveNotWritten:
                ui.MessageBox(LockFailureText(path, failure.path, failure.systemError), ERROR_CAPTION,
                              MsgButtons::Ok, MsgIcon::Stop);
                return true;
            case FailureKind::ArchiveChangedElsewhere:
                // An opened archive whose target supplies changedElsewhere hands the case to it
                // instead of a message; a creation (opened false) gets its own wording.
                if (target.opened && target.changedElsewhere)
                    target.changedElsewhere();
                else if (target.opened)
                    ui.MessageBox(ArchiveChangedText(path), ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                else
                    ui.MessageBox(path + " was changed by another program while this archive was being made; "
                                         "nothing was written. Create it again.",
                                  ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                return true;
            default: return false;
        }
    }
    if (step != ChangeStep::Place) return false;
    // The messages name the file the new archive was renamed to.
    const std::string renamedTo = ResolveArchiveTarget(path);
    std::string text = "Couldn't create " + renamedTo;
    // Three cases: the write itself failed (the system's reason is added); the failing path is the
    // renamed target, so another file took its name; else another path named in the failure was
    // replaced first.
    if (failure.kind == FailureKind::ArchiveNotWritten)
        text = plat::WithSystemReason(text, failure.systemError);
    else if (failure.path == renamedTo)
        text += ":\nanother file took its name as the new archive was renamed there";
    else
        text += ":\n" + failure.path + " was replaced by another file before it could be renamed; " + renamedTo +
                " was left as it was";
    ui.MessageBox(text, ERROR_CAPTION, MsgButtons::Ok, MsgIcon::None);
    return true;
}

void SayArchiveWouldGrowTooLarge(UiHost& ui, const std::string& file) {
    ui.MessageBox("Couldn't add " + file +
                      ":\nthe archive would grow to 2 GB or more, and an archive must stay "
                      "below 2147483648 bytes.",
                  ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
}

ChangeReport::ChangeReport(UiHost& ui, ChangeTarget target) : ui_(ui), target_(std::move(target)) {}

void ChangeReport::Failed(const OperationFailure& failure) {
    if (!OwnFailure(failure)) SayChangeFailure(ui_, target_, step_, failure);
}

RowsReport::RowsReport(UiHost& ui, ChangeTarget target, CProgressModel* progress)
    : ui_(ui), target_(std::move(target)), progress_(progress) {}

void RowsReport::Entering(ChangeStep step) {
    step_ = step;
    Show(step);
}

void RowsReport::Failed(const OperationFailure& failure) {
    if (OwnFailure(failure)) return;
    UiHost& ui = ui_;
    // A full work folder ends the run with one message, whichever row and step met it first.
    if (failure.kind == FailureKind::WorkFolderFull) {
        ui.MessageBox(std::string(WORK_FOLDER_FULL_TEXT) + "\n" + plat::WithSystemReason(failure.path, failure.systemError),
                      ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
        return;
    }
    // At the Check step ArchiveTooLarge names the file that would take the archive to 2^31 bytes.
    if (step_ == ChangeStep::Check && failure.kind == FailureKind::ArchiveTooLarge) {
        SayArchiveWouldGrowTooLarge(ui, failure.path);
        return;
    }
    SayChangeFailure(ui_, target_, step_, failure);
}

void RowsReport::BindingMessages(const std::vector<DeferredMessage>& messages) {
    ShowMessages(messages, ui_);
}

void RowsReport::RowFailed(int row, RowFailure what, const OperationFailure& failure) {
    (void)failure;
    // UnknownAlgorithm shows a bare message with an empty caption; the other failures append
    // "compressed." or "encrypted." to the subclass's prefix for the row.
    if (what == RowFailure::UnknownAlgorithm) {
        ui_.MessageBox("Internal Error", "", MsgButtons::Ok, MsgIcon::None);
        return;
    }
    ui_.MessageBox(RowFailurePrefix(row) + (what == RowFailure::Compress ? "compressed." : "encrypted."),
                          ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
}

// Cancelling the progress window sets this flag and so stops the run; with no progress model
// RowsCallback::Stopped() stays false.
const std::atomic<int>* RowsReport::StopFlag() const { return progress_ ? &progress_->cancelFlag : nullptr; }

void RowsReport::Original(const OriginalOutcome& outcome) {
    const std::string& path = outcome.path;
    std::string text;
    switch (outcome.fate) {
        case OriginalFate::ChangedWhileArchived:
            // The archive gives back other bytes than the digest taken while reading it.
            text = path + " changed while it was being archived; it was not deleted";
            break;
        case OriginalFate::NotReadBack:
            text = path + " could not be read back from the archive to check it; it was not deleted";
            break;
        case OriginalFate::NotReadAgain: text = path + " could not be read again to check it; it was not deleted"; break;
        case OriginalFate::Destroyed:
        case OriginalFate::DestroyFailed:
            text = DestroyOutcomeText(path, outcome.destroy);
            // An original whose name alone was removed because other links remain is added to
            // otherLinks_, each preceded by a newline, instead of getting its own message.
            if (outcome.destroy.outcome == plat::DestroyOutcome::OtherLinksRemain) {
                otherLinks_ += "\n" + text;
                text.clear();
            }
            break;
    }
    if (!text.empty()) ui_.MessageBox(text, "Error", MsgButtons::Ok, MsgIcon::None);
}

void RowsReport::OriginalsDone() {
    if (!otherLinks_.empty())
        ui_.MessageBox(otherLinks_.substr(1), "Delete Original", MsgButtons::Ok, MsgIcon::Information);
    otherLinks_.clear();
}

// rows_ is at least 1, so the division in BeginClearing never divides by zero.
ProgressClearing::ProgressClearing(CProgressModel& progress, int rows) : progress_(progress), rows_(std::max(rows, 1)) {}

bool ProgressClearing::BeginClearing() {
    // A stopped run leaves the bar untouched and tells the caller not to go on.
    if (progress_.Stopped()) return false;
    progress_.SetFilePosition(50);
    // The bar starts halfway and moves (50 / rows_) * 2 per file cleared, by integer division: 4
    // rows give 50 / 4 = 12, so a step of 24.
    progress_.SetFileStep((50 / rows_) * 2);
    return true;
}

void ProgressClearing::ClearingFile(const std::string& path) {
    progress_.SetFileLabel(path);
    progress_.StepFile();
}
