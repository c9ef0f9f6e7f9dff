// Changing an opened archive: removing the selected files and adding files through the
// add-files dialog, each through its operation, in the window's words and on the
// add-files dialog's progress window.
#include <algorithm>

#include "bindings/changemessages.h"
#include "bindings/workfolder.h"
#include "operations/add.h"
#include "operations/open.h"
#include "operations/remove.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "window/addfiledlg.h"
#include "window/changereport.h"
#include "window/tessarindlg.h"

namespace {

constexpr char ERROR_CAPTION[] = "Error Occured";
constexpr char WRITE_FAILED_TEXT[] = "Internal Error:Couldn't write file";

}  // namespace

namespace {

// Removal in the window's words.
class RemovalReport : public WindowChangeReport {
public:
    using WindowChangeReport::WindowChangeReport;

private:
    bool OwnFailure(const OperationFailure& failure) override {
        UiHost& ui = window_.ui;
        if (failure.kind == FailureKind::ArchiveEmpty) {
            ui.MessageBox("An archive must keep at least one file: " + archivePath_ + " was left unchanged.", "Remove",
                          MsgButtons::Ok, MsgIcon::Exclamation);
            return true;
        }
        if (failure.kind != FailureKind::ArchiveNotWritten) return false;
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
};

}  // namespace

void CTessarinDlg::RemoveFromArchive(const std::vector<int>& ascendingPositions) {
    if (RefuseWhenBusy() || ascendingPositions.empty()) return;
    RemoveRequest request{openedArchivePath, {}, openedArchiveIdentity};
    const int first = FirstUserEntry(openedArchivePath);
    for (const int position : ascendingPositions) request.entryIndexes.push_back(position + first);
    RemovalReport report(*this, openedArchivePath, true);
    const ChangeOutcome outcome = RemoveEntries(request, engine, archive, report);
    if (outcome.result != OperationResult::Done) {
        OfferReopen();
        return;
    }
    openedArchiveIdentity = outcome.identity;
    int removed = 0;
    for (const int position : ascendingPositions) list.DeleteRow(position - removed++);
    ui.MessageBox("Archive has been successfully Modified", "", MsgButtons::Ok, MsgIcon::None);
}

namespace {

// An addition on the add-files dialog's progress window, the positions of each step in one table.
class AdditionReport : public WindowRowsReport {
public:
    AdditionReport(CTessarinDlg& window, const std::vector<ArchiveRow>& rows, CProgressModel& progress)
        : WindowRowsReport(window, window.openedArchivePath, true, &progress),
          rows_(rows),
          count_(std::max(static_cast<int>(rows.size()), 1)) {}

    void RowStage(int row, ::RowStage stage) override {
        progress_->SetProcessLabel(stage == ::RowStage::Compressing ? "Compressing.." : "Encrypting..");
        progress_->SetFileLabel(rows_[row].sourcePath);
    }
    void RowAccepted(int) override {
        progress_->StepProcess();
        progress_->StepFile();
        progress_->StepProcess();
        progress_->StepFile();
    }

private:
    void Show(ChangeStep step) override {
        CProgressModel& p = *progress_;
        switch (step) {
            case ChangeStep::Prepare:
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
    bool OwnFailure(const OperationFailure& failure) override {
        UiHost& ui = window_.ui;
        switch (Step()) {
            case ChangeStep::Check:
                if (failure.kind == FailureKind::ArchiveUnreadable) {
                    ui.MessageBox(WRITE_FAILED_TEXT, "", MsgButtons::Ok, MsgIcon::None);
                    return true;
                }
                if (failure.kind == FailureKind::ArchiveFull) {
                    ui.MessageBox("Couldn't add the file(s): the archive can hold at most " +
                                      std::to_string(window_.MaxUserRows()) + " files.",
                                  ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                    return true;
                }
                return false;
            case ChangeStep::Write:
                switch (failure.kind) {
                    case FailureKind::ArchiveNotWritten:
                        ui.MessageBox(failure.systemError != 0
                                          ? std::string(WRITE_FAILED_TEXT) + ":\n" +
                                                plat::WithSystemReason(failure.path, failure.systemError)
                                          : std::string(WRITE_FAILED_TEXT),
                                      "", MsgButtons::Ok, MsgIcon::None);
                        return true;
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
            case ChangeStep::Seal:
                ui.MessageBox(WithFileReason(WRITE_FAILED_TEXT, failure.path, failure.systemError), "", MsgButtons::Ok,
                              MsgIcon::None);
                return true;
            default: return false;
        }
    }
    std::string RowFailurePrefix(int row) override { return "Couldn't add " + rows_[row].sourcePath + ":\nit could not be "; }

    const std::vector<ArchiveRow>& rows_;
    const int count_;
};

}  // namespace

void CTessarinDlg::AddToArchiveWorker(CAddFileDlg& dialog) {
    CProgressModel& p = *dialog.progress;
    auto finish = [&] {
        ClearWorkFolder(workFolder);
        p.MarkFinished();
        p.Close();
        dialog.done.store(1);
        dialog.busy.store(0);
    };
    const int rows = std::min<int>(dialog.list.RowCount(), static_cast<int>(dialog.fullPaths.size()));
    AddRequest request{openedArchivePath, {}, openedArchiveIdentity, ThreadsForRun()};
    for (int i = 0; i < rows; ++i) {
        const RowOptions options = dialog.list.Options(i);
        request.rows.push_back({dialog.fullPaths[i], options.folderPart, options.encrypt,
                                AlgorithmFlag(options.algorithm), options.compress, options.deleteOriginal});
    }
    if (rows > 0 && !EnsureWorkFolder()) {
        finish();
        return;
    }
    AdditionReport report(*this, request.rows, p);
    const ChangeOutcome outcome = AddToArchive(request, engine, archive, report);
    if (outcome.result == OperationResult::Cancelled) {
        finish();
        ui.MessageBox("Execution canceled by user..", "", MsgButtons::Ok, MsgIcon::None);
        return;
    }
    if (outcome.result != OperationResult::Done && outcome.result != OperationResult::Partly) {
        finish();
        return;
    }
    for (int i = 0; i < rows; ++i) {
        const ListRow source = dialog.list.Row(i);
        const std::string& name = source.cells[COL_NAME].text;
        const int row = list.AppendRow(list.AddFileIcon(name), name);
        for (int column = COL_ENCRYPT; column < COLUMN_COUNT; ++column)
            list.SetCell(row, column, source.cells[column].image, source.cells[column].text);
    }
    if (rows > 0) openedArchiveIdentity = outcome.identity;
    p.SetFilePosition(100);
    p.SetProcessPosition(100);
    finish();
}
