/*
 * Turns an archive creation into labels and bar positions on its progress model, and into message
 * boxes through the UI host. CreationReport builds on RowsReport: Show gets each ChangeStep and
 * sets fixed percentages, RowStage and RowAccepted move the bars per row, and OwnFailure decides
 * which failures of the current Step() it tells itself. Show and OwnFailure are private overrides,
 * so they are reached only through RowsReport. The free Say functions give the fixed texts for
 * cancellation, a refused empty pass phrase and an internal error.
 */
#include "operations/creationreport.h"

#include <algorithm>

#include "bindings/changemessages.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "port/uihost.h"

namespace {

// Caption of the error boxes in this file; the other boxes pass an empty caption.
constexpr char ERROR_CAPTION[] = "Error Occured";
constexpr char INVALID_ARCHIVE_TEXT[] = "Couldn't create valid encrypted file";

}  // namespace

void SayProcessCancelled(UiHost& ui) { ui.MessageBox("Process canceled by user..", "", MsgButtons::Ok, MsgIcon::None); }

void SayExecutionCancelled(UiHost& ui) {
    ui.MessageBox("Execution canceled by user..", "", MsgButtons::Ok, MsgIcon::None);
}

void SayEmptyPassPhraseRefused(UiHost& ui) {
    // An empty pass phrase protects nothing, and the opening prompt cannot take one.
    ui.MessageBox("Please enter a pass phrase: an archive cannot be protected by an empty one.", ERROR_CAPTION,
                  MsgButtons::Ok, MsgIcon::Exclamation);
}

void SayInternalError(UiHost& ui) { ui.MessageBox("Internal Error", "", MsgButtons::Ok, MsgIcon::None); }

// rows_ reads rowPaths_.size() after rowPaths_ has been moved in, which works because rowPaths_ is
// declared, and so initialised, first. rows_ is never below 1 because Show divides by it: no rows
// gives 1, and 3 rows give 3. The archive path is moved into the base, and this file reads it back
// there as archivePath_.
CreationReport::CreationReport(UiHost& ui, std::string archivePath, std::vector<std::string> rowPaths, int mostRows,
                               const CPayloadArchive& archive, CProgressModel& progress)
    : RowsReport(ui, ChangeTarget{std::move(archivePath), false, nullptr}, &progress),
      rowPaths_(std::move(rowPaths)),
      mostRows_(mostRows),
      archive_(archive),
      rows_(std::max(static_cast<int>(rowPaths_.size()), 1)),
      clearing_(progress, rows_) {}

// Any stage other than Compressing is labelled as encrypting. row indexes rowPaths_ without a
// check, so it must be below the number of rows given.
void CreationReport::RowStage(int row, ::RowStage stage) {
    progress_->SetProcessLabel(stage == ::RowStage::Compressing ? "Compressing..." : "Encrypting..");
    progress_->SetFileLabel(FileNamePart(rowPaths_[row]));
}

// Each accepted row moves the file bar two steps and the process bar one step. The row index is
// not used.
void CreationReport::RowAccepted(int) {
    progress_->StepFile();
    progress_->StepFile();
    progress_->StepProcess();
}

// The file label shows the whole path being destroyed, where RowStage shows only the name part.
void CreationReport::DestroyingOriginal(const std::string& path) { progress_->SetFileLabel(path); }

// RowsReport handles the outcome first, and then each original moves the file bar one step.
void CreationReport::Original(const OriginalOutcome& outcome) {
    RowsReport::Original(outcome);
    progress_->StepFile();
}

// Integer division spreads the bars over the rows. With 4 rows, Prepare sets a process step of 70
// / 4 = 17, and DestroyOriginals sets a file step of 50 / 4 = 12. Steps without a case leave the
// bars unchanged.
void CreationReport::Show(ChangeStep step) {
    CProgressModel& p = *progress_;
    switch (step) {
        case ChangeStep::Prepare:
            p.SetProcessStep(70 / rows_);
            p.SetFileStep(50);
            break;
        case ChangeStep::Lock:
            p.SetProcessPosition(60);
            p.SetFilePosition(0);
            p.SetFilePosition(70);
            p.SetProcessLabel("Creating " + FileNamePart(archivePath_));
            p.SetFileLabel("Adding Files...");
            break;
        case ChangeStep::Seal:
            p.SetProcessPosition(85);
            p.StepFile();
            p.SetFileStep(30);
            p.SetFileLabel("Finding File Finger Print...");
            break;
        case ChangeStep::Place:
            p.SetProcessPosition(90);
            p.StepFile();
            break;
        case ChangeStep::DestroyOriginals:
            p.SetFilePosition(0);
            p.SetFileStep(50 / rows_);
            p.SetProcessLabel("Deleting Files");
            break;
        case ChangeStep::Finish:
            p.SetProcessPosition(90);
            p.SetProcessLabel("Removing temp files");
            p.SetFilePosition(50);
            break;
        default: break;
    }
}

// Returns true when it has told the failure itself and false to leave it to RowsReport. The answer
// depends on the step in hand as well as on the failure's kind.
bool CreationReport::OwnFailure(const OperationFailure& failure) {
    UiHost& ui = ui_;
    const std::string& path = archivePath_;
    switch (Step()) {
        case ChangeStep::Check:
            // The limit shown is mostRows_ as given to the constructor; for 256 the text ends
            // "holds at most 256 files."
            if (failure.kind == FailureKind::ArchiveFull) {
                ui.MessageBox("Couldn't create " + path + ":\nan archive of this kind holds at most " +
                                  std::to_string(mostRows_) + " files.",
                              ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                return true;
            }
            if (failure.kind == FailureKind::LibraryUnusable) {
                ui.MessageBox("Couldn't create " + path + ":\n" + failure.path +
                                  " is missing; a self-decrypting executable is built from it.",
                              ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                return true;
            }
            return false;
        // At Prepare only LibraryUnusable is claimed, and no box is shown for it; any other kind
        // goes back to the base.
        case ChangeStep::Prepare: return failure.kind == FailureKind::LibraryUnusable;  // the bindings said why
        // Create claims every kind, adding the reason for failure.systemError to the text.
        case ChangeStep::Create:
            ui.MessageBox(plat::WithSystemReason("Couldn't create " + path, failure.systemError), ERROR_CAPTION,
                          MsgButtons::Ok, MsgIcon::None);
            return true;
        // Only these four kinds are claimed at Write. ArchiveNotWritten builds its text from the
        // archive's own details through ArchiveWriteFailureText.
        case ChangeStep::Write:
            switch (failure.kind) {
                case FailureKind::ArchiveNotWritten:
                    ui.MessageBox(ArchiveWriteFailureText(path, archive_), ERROR_CAPTION, MsgButtons::Ok,
                                  MsgIcon::None);
                    return true;
                case FailureKind::SourceUnreadable:
                    ui.MessageBox("Couldn't read " + failure.path, ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                    return true;
                case FailureKind::UnstorableName:
                    ui.MessageBox("The name of " + failure.path + " is too long for an archive.", ERROR_CAPTION,
                                  MsgButtons::Ok, MsgIcon::Stop);
                    return true;
                case FailureKind::ArchiveTooLarge:
                    ui.MessageBox("Couldn't add " + failure.path + ":\nan archive must stay below 2147483648 bytes.",
                                  ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                    return true;
                default: return false;
            }
        // Seal claims every kind, showing the failing path and system error under an empty
        // caption.
        case ChangeStep::Seal:
            ui.MessageBox(WithFileReason(INVALID_ARCHIVE_TEXT, failure.path, failure.systemError), "",
                          MsgButtons::Ok, MsgIcon::None);
            return true;
        default: return false;
    }
}

// The base completes the text after "could not be ". For the archive a.enc and the row b.txt, the
// result so far reads "Couldn't create a.enc:\nb.txt\ncould not be ".
std::string CreationReport::RowFailurePrefix(int row) {
    return "Couldn't create " + archivePath_ + ":\n" + rowPaths_[row] + "\ncould not be ";
}
