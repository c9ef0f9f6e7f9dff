// Changing an opened archive: removing the selected files and adding files through the
// add-files dialog, each through its operation, in the window's words and on the
// add-files dialog's progress window.
#include <algorithm>

#include "bindings/workfolder.h"
#include "operations/add.h"
#include "operations/creationreport.h"
#include "operations/modificationreport.h"
#include "operations/open.h"
#include "operations/remove.h"
#include "port/progressmodel.h"
#include "window/addfiledlg.h"
#include "window/tessarindlg.h"

namespace {

// The archive open in the window: a change by another program is said and offered for reopening.
ChangeTarget WindowChangeTarget(CTessarinDlg& window) {
    // The callback keeps a reference to the window, so the target must not be used after the
    // window is gone.
    return ChangeTarget{window.OpenedArchivePath(), true, [&window] { window.ReportArchiveChangedElsewhere(); }};
}

}  // namespace

void CTessarinDlg::RemoveFromArchive(const std::vector<int>& ascendingPositions) {
    // A busy window or an empty selection does nothing: no operation runs and nothing is said.
    if (RefuseWhenBusy() || ascendingPositions.empty()) return;
    // Each row names its own entry, wherever it stands in the list.
    RemoveRequest request{openedArchivePath, list.EntriesOf(ascendingPositions), openedArchiveIdentity};
    // When no selected row maps to an entry, the function returns before any operation starts.
    if (request.entryIndexes.empty()) return;
    RemovalReport report(ui, WindowChangeTarget(*this));
    const ChangeOutcome outcome = RemoveEntries(request, engine, archive, report);
    // Any outcome other than Done leaves the list and the stored identity untouched, and
    // OfferReopen is called.
    if (outcome.result != OperationResult::Done) {
        OfferReopen();
        return;
    }
    // The next change is compared against the archive as this removal left it.
    openedArchiveIdentity = outcome.identity;
    // Rows leave the list only after success, by the same entry indexes the operation removed.
    list.ForgetEntries(request.entryIndexes);
    SayArchiveModified(ui);
}

void CTessarinDlg::AddToArchiveWorker(CAddFileDlg& dialog) {
    CProgressModel& p = *dialog.progress;
    // Each exit path of the worker calls this, so the work folder is cleared, the progress window
    // closes and the dialog's flags are released; done is stored before busy is cleared.
    auto finish = [&] {
        ClearWorkFolder(WorkFolder());
        p.MarkFinished();
        p.Close();
        dialog.done.store(1);
        dialog.busy.store(0);
    };
    // Bounded by both sources so that fullPaths[i] and the dialog row i both exist; for example, 5
    // rows with 4 paths gives 4.
    const int rows = std::min<int>(dialog.list.RowCount(), static_cast<int>(dialog.fullPaths.size()));
    AddRequest request{openedArchivePath, {}, openedArchiveIdentity, ThreadsForRun()};
    for (int i = 0; i < rows; ++i) {
        const RowOptions options = dialog.list.Options(i);
        request.rows.push_back({dialog.fullPaths[i], options.folderPart, options.encrypt,
                                AlgorithmFlag(options.algorithm), options.compress, options.deleteOriginal});
    }
    // A work folder is needed only when there is something to add; if it cannot be made, the
    // worker ends without running the operation.
    if (rows > 0 && !EnsureWorkFolder()) {
        finish();
        return;
    }
    AdditionReport report(ui, WindowChangeTarget(*this), request.rows, MaxUserRows(), p);
    const ChangeOutcome outcome = AddToArchive(request, engine, archive, report);
    if (outcome.result == OperationResult::Cancelled) {
        finish();
        SayExecutionCancelled(ui);
        return;
    }
    // Partly is handled like Done: the dialog's rows are still shown in the list.
    if (outcome.result != OperationResult::Done && outcome.result != OperationResult::Partly) {
        finish();
        return;
    }
    for (int i = 0; i < rows; ++i) {
        const ListRow source = dialog.list.Row(i);
        const std::string& name = source.cells[COL_NAME].text;
        // Row i is given entry firstNewEntry + i, so the new entries are taken to be consecutive;
        // with firstNewEntry 7 and three rows they get 7, 8 and 9.
        const int row = list.AppendRow(list.AddFileIcon(name), name);
        // The columns from COL_ENCRYPT up to COLUMN_COUNT are copied as the dialog showed them,
        // image and text alike.
        for (int column = COL_ENCRYPT; column < COLUMN_COUNT; ++column)
            list.SetCell(row, column, source.cells[column].image, source.cells[column].text);
        list.SetEntry(row, outcome.firstNewEntry + i);
    }
    // With no rows the stored identity is kept as it was.
    if (rows > 0) openedArchiveIdentity = outcome.identity;
    // Both bars are set to full before finish closes the progress window.
    p.SetFilePosition(100);
    p.SetProcessPosition(100);
    finish();
}
