/*
 * Words the failures of changing an archive and drives an addition's progress window. Each
 * report's OwnFailure picks a message by the failure's kind and the step Step() reports, returning
 * true once it has shown one and false to leave the failure unsaid here. An addition also sizes
 * and places the bars at certain steps and advances them for each accepted row.
 */
#include "operations/modificationreport.h"

#include <algorithm>

#include "bindings/changemessages.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "port/uihost.h"

namespace {

// Caption of every Stop-icon message below.
constexpr char ERROR_CAPTION[] = "Error Occured";
constexpr char WRITE_FAILED_TEXT[] = "Internal Error:Couldn't write file";

}  // namespace

void SayArchiveModified(UiHost& ui) { ui.MessageBox(ARCHIVE_MODIFIED_TEXT, "", MsgButtons::Ok, MsgIcon::None); }

bool RemovalReport::OwnFailure(const OperationFailure& failure) {
    UiHost& ui = ui_;
    // An emptied archive is refused at any step, so this check comes before the step is looked at.
    if (failure.kind == FailureKind::ArchiveEmpty) {
        ui.MessageBox("An archive must keep at least one file: " + archivePath_ + " was left unchanged.", "Remove",
                      MsgButtons::Ok, MsgIcon::Exclamation);
        return true;
    }
    if (failure.kind != FailureKind::ArchiveNotWritten) return false;
    // Only ArchiveNotWritten gets here; its wording depends on whether the rewrite or the sealing
    // failed, and any other step is left unsaid.
    if (Step() == ChangeStep::Write) {
        ui.MessageBox(WithFileReason("Couldn't remove the file(s): " + archivePath_ +
                                         " could not be rewritten and was left unchanged.",
                                     failure.path, failure.systemError),
                      ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
        return true;
    }
    if (Step() == ChangeStep::Seal) {
        ui.MessageBox(WithFileReason("Couldn't write File finger print:The archive " + archivePath_ +
                                         " was left unchanged.",
                                     failure.path, failure.systemError),
                      "", MsgButtons::Ok, MsgIcon::None);
        return true;
    }
    return false;
}

// rows is held by reference, so it must outlive the report; count_ is at least 1 so the step size
// set at Prepare never divides by zero.
AdditionReport::AdditionReport(UiHost& ui, ChangeTarget target, const std::vector<ArchiveRow>& rows, int mostRows,
                               CProgressModel& progress)
    : RowsReport(ui, std::move(target), &progress),
      rows_(rows),
      mostRows_(mostRows),
      count_(std::max(static_cast<int>(rows.size()), 1)) {}

void AdditionReport::RowStage(int row, ::RowStage stage) {
    progress_->SetProcessLabel(stage == ::RowStage::Compressing ? "Compressing.." : "Encrypting..");
    progress_->SetFileLabel(rows_[row].sourcePath);
}

// Two steps of each bar per row; at 35 / count_ per process step the rows together come to about
// 70, the position Lock then sets.
void AdditionReport::RowAccepted(int) {
    progress_->StepProcess();
    progress_->StepFile();
    progress_->StepProcess();
    progress_->StepFile();
}

void AdditionReport::Show(ChangeStep step) {
    CProgressModel& p = *progress_;
    switch (step) {
        case ChangeStep::Prepare:
            // Integer division: 5 rows give 7, 3 rows give 11, no rows (count_ 1) give 35.
            p.SetProcessStep(35 / count_);
            p.SetFileStep(50);
            break;
        case ChangeStep::Lock:
            p.SetProcessPosition(70);
            p.SetFilePosition(0);
            p.SetProcessLabel("Adding files to archive..");
            break;
        case ChangeStep::DestroyOriginals: p.SetProcessPosition(90); break;
        default: break;
    }
}

bool AdditionReport::OwnFailure(const OperationFailure& failure) {
    UiHost& ui = ui_;
    switch (Step()) {
        // At Check, an unreadable archive gets the generic write text and a full one names
        // mostRows_; other kinds return false.
        case ChangeStep::Check:
            if (failure.kind == FailureKind::ArchiveUnreadable) {
                ui.MessageBox(WRITE_FAILED_TEXT, "", MsgButtons::Ok, MsgIcon::None);
                return true;
            }
            if (failure.kind == FailureKind::ArchiveFull) {
                ui.MessageBox("Couldn't add the file(s): the archive can hold at most " +
                                  std::to_string(mostRows_) + " files.",
                              ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                return true;
            }
            return false;
        case ChangeStep::Write:
            switch (failure.kind) {
                case FailureKind::ArchiveNotWritten:
                    // The system reason is added only when an errno came with the failure.
                    ui.MessageBox(failure.systemError != 0
                                      ? std::string(WRITE_FAILED_TEXT) + ":\n" +
                                            plat::WithSystemReason(failure.path, failure.systemError)
                                      : std::string(WRITE_FAILED_TEXT),
                                  "", MsgButtons::Ok, MsgIcon::None);
                    return true;
                // Both name the file and share one message, differing only in the reason line.
                case FailureKind::UnstorableName:
                case FailureKind::ArchiveTooLarge:
                    ui.MessageBox("Couldn't add " + failure.path +
                                      (failure.kind == FailureKind::UnstorableName
                                           ? ":\nits name is too long for an archive."
                                           : ":\nan archive must stay below 2147483648 bytes."),
                                  ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                    return true;
                default: return false;
            }
        // Every failure at Seal gets the write text, whatever its kind.
        case ChangeStep::Seal:
            ui.MessageBox(WithFileReason(WRITE_FAILED_TEXT, failure.path, failure.systemError), "", MsgButtons::Ok,
                          MsgIcon::None);
            return true;
        default: return false;
    }
}

// Ends after "could not be", so whatever is appended must finish the sentence.
std::string AdditionReport::RowFailurePrefix(int row) {
    return "Couldn't add " + rows_[row].sourcePath + ":\nit could not be ";
}
