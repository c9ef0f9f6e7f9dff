/*
 * Turns failures of archive changes into message boxes on the window's UiHost. SayChangeFailure
 * words only the Lock and Place steps and returns false for others. Both report classes record the
 * current step in Entering. In Failed they let a subclass's OwnFailure claim the failure before
 * the shared wording is used. WindowRowsReport also words a full work folder and an over-large
 * archive. It words per-row failures with a subclass prefix and collects messages about destroyed
 * originals that still have other links, so OriginalsDone can show them together.
 */
#include "window/changereport.h"

#include "archive/archivelock.h"
#include "bindings/changemessages.h"
#include "bindings/workfolder.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "window/tessarindlg.h"

namespace {

constexpr char ERROR_CAPTION[] = "Error Occured";

}  // namespace

bool SayChangeFailure(CTessarinDlg& window, const std::string& path, bool opened, ChangeStep step,
                      const OperationFailure& failure) {
    UiHost& ui = window.ui;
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
                // The open archive is handed to the window to mark for reopening; an archive being
                // created gets a message instead.
                if (opened)
                    window.ReportArchiveChangedElsewhere();
                else
                    ui.MessageBox(path + " was changed by another program while this archive was being made; "
                                         "nothing was written. Create it again.",
                                  ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                return true;
            // Any other Lock failure gets no message here, and the caller learns that from the
            // false result.
            default: return false;
        }
    }
    // Only the Lock and Place steps are worded here; Check and the others are left to the callers.
    if (step != ChangeStep::Place) return false;
    // The messages name the file the new archive was renamed to.
    const std::string target = ResolveArchiveTarget(path);
    std::string text = "Couldn't create " + target;
    // There are three cases. A write failure gets the system reason appended. A failure naming the
    // target means another file took its name. A failure naming any other path means that file was
    // replaced before the rename.
    if (failure.kind == FailureKind::ArchiveNotWritten)
        text = plat::WithSystemReason(text, failure.systemError);
    else if (failure.path == target)
        text += ":\nanother file took its name as the new archive was renamed there";
    else
        text += ":\n" + failure.path + " was replaced by another file before it could be renamed; " + target +
                " was left as it was";
    ui.MessageBox(text, ERROR_CAPTION, MsgButtons::Ok, MsgIcon::None);
    return true;
}

void SayArchiveWouldGrowTooLarge(UiHost& ui, const std::string& file) {
    // 2147483648 is 2^31, so the largest allowed archive is 2147483647 bytes.
    ui.MessageBox("Couldn't add " + file +
                      ":\nthe archive would grow to 2 GB or more, and an archive must stay "
                      "below 2147483648 bytes.",
                  ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
}

WindowChangeReport::WindowChangeReport(CTessarinDlg& window, std::string archivePath, bool opened)
    : window_(window), archivePath_(std::move(archivePath)), opened_(opened) {}

void WindowChangeReport::Failed(const OperationFailure& failure) {
    // A failure claimed by OwnFailure gets no second message from the shared wording.
    if (!OwnFailure(failure)) SayChangeFailure(window_, archivePath_, opened_, step_, failure);
}

WindowRowsReport::WindowRowsReport(CTessarinDlg& window, std::string archivePath, bool opened,
                                   CProgressModel* progress)
    : window_(window), archivePath_(std::move(archivePath)), progress_(progress), opened_(opened) {}

void WindowRowsReport::Entering(ChangeStep step) {
    step_ = step;
    // The step is recorded before Show, so a Show override that reads Step() sees the step being
    // entered.
    Show(step);
}

void WindowRowsReport::Failed(const OperationFailure& failure) {
    if (OwnFailure(failure)) return;
    UiHost& ui = window_.ui;
    // A full work folder ends the run with one message, whichever row and step met it first.
    if (failure.kind == FailureKind::WorkFolderFull) {
        ui.MessageBox(std::string(WORK_FOLDER_FULL_TEXT) + "\n" + plat::WithSystemReason(failure.path, failure.systemError),
                      ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
        return;
    }
    // An over-large archive is worded this way only when it is met at the Check step; at other
    // steps it goes to SayChangeFailure.
    if (step_ == ChangeStep::Check && failure.kind == FailureKind::ArchiveTooLarge) {
        SayArchiveWouldGrowTooLarge(ui, failure.path);
        return;
    }
    SayChangeFailure(window_, archivePath_, opened_, step_, failure);
}

void WindowRowsReport::BindingMessages(const std::vector<DeferredMessage>& messages) {
    ShowMessages(messages, window_.ui);
}

void WindowRowsReport::RowFailed(int row, RowFailure what, const OperationFailure& failure) {
    (void)failure;
    // An unknown algorithm gets a bare "Internal Error" with an empty caption instead of a row
    // message.
    if (what == RowFailure::UnknownAlgorithm) {
        window_.ui.MessageBox("Internal Error", "", MsgButtons::Ok, MsgIcon::None);
        return;
    }
    // Any RowFailure other than Compress and UnknownAlgorithm ends the message with "encrypted.".
    window_.ui.MessageBox(RowFailurePrefix(row) + (what == RowFailure::Compress ? "compressed." : "encrypted."),
                          ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
}

// Without a progress model there is no stop flag, and null is returned.
const std::atomic<int>* WindowRowsReport::StopFlag() const { return progress_ ? &progress_->cancelFlag : nullptr; }

void WindowRowsReport::Original(const OriginalOutcome& outcome) {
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
            // Messages about remaining links are held back and joined, each with a leading "\n";
            // every other destroy outcome is shown at once.
            if (outcome.destroy.outcome == plat::DestroyOutcome::OtherLinksRemain) {
                otherLinks_ += "\n" + text;
                text.clear();
            }
            break;
    }
    // Empty text means the message was deferred or there was nothing to say.
    if (!text.empty()) window_.ui.MessageBox(text, "Error", MsgButtons::Ok, MsgIcon::None);
}

void WindowRowsReport::OriginalsDone() {
    if (!otherLinks_.empty())
        window_.ui.MessageBox(otherLinks_.substr(1), "Delete Original", MsgButtons::Ok, MsgIcon::Information);
    otherLinks_.clear();
}
