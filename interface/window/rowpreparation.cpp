/*
 * Prepares each row of a creation or addition before the archive is written. On a pool of worker
 * slots, each row's digest is read when Delete Original is set, then the working file is
 * compressed and encrypted, and what the slot's bindings would have shown is collected.
 * RunRowsInOrder hands each result to the acceptance step in row order, so flags, marked originals
 * and messages come out in one order whatever the thread count. A rejected row or a stop on the
 * progress window ends the run.
 */
#include "window/rowpreparation.h"

#include <algorithm>

#include "bindings/scopedworkingfolder.h"
#include "bindings/workfolder.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "operations/deferredmessages.h"
#include "operations/filebarwatch.h"
#include "operations/orderedrows.h"
#include "operations/workerbindings.h"

namespace {

// What one row's preparation produced, held until that row's turn to be accepted. original means
// something only when marked is set.
struct PreparedRow {
    enum class Failure { None, Compress, Encrypt, Internal };
    Failure failure = Failure::None;
    int fileError = 0;  // errno behind a failed compression or encryption
    uint32_t flags = 0;
    bool marked = false;  // original holds the digest taken for Delete Original
    ArchivedOriginal original;
    std::vector<DeferredMessage> messages;
};

// Prepares one row through the bindings of a worker's slot, in the row's own working folder
// (tag 'r', index row). What the bindings would have shown is kept in the result.
PreparedRow PrepareRow(const RowRun& run, CWorkerBindings& workers, int slot, int row,
                       std::vector<std::string>& workingPaths, CProgressModel& progress) {
    CEngineBindings& engine = workers.Engine(slot);
    const std::string& original = run.originals[row];
    const RowOptions& options = run.options[row];
    PreparedRow prepared;
    const std::string shown = run.fullPathShown ? original : FileNamePart(original);
    {
        const ScopedWorkingFolder rowFolder(engine, 'r', row);
        // Taken before the file is read for the archive: a file changed from here on is not
        // destroyed.
        if (options.deleteOriginal) {
            prepared.original = CTessarinDlg::ReadOriginal(engine, original, run.firstEntryIndex + row);
            prepared.marked = true;
        }
        if (options.compress) {
            progress.SetProcessLabel(run.compressingLabel);
            progress.SetFileLabel(shown);
            prepared.flags |= FLAG_COMPRESSED;
            // Finish runs only when compression returned 0, so after a failure the bar stays where
            // it stopped.
            CFileBarWatch bar(progress, workingPaths[row]);
            if (engine.CompressEntryFile(workingPaths[row], workingPaths, row) != 0) {
                prepared.failure = PreparedRow::Failure::Compress;
                prepared.fileError = engine.LastFileError();
            } else
                bar.Finish();
        }
        // Set even after a failed compression, because that row is rejected at acceptance anyway.
        if (options.deleteOriginal) prepared.flags |= FLAG_DELETE_ORIGINAL;
        // Skipped after a failed compression or a stop. A stopped row keeps Failure::None and
        // carries only the flags set so far.
        if (prepared.failure == PreparedRow::Failure::None && options.encrypt && !progress.Stopped()) {
            const uint32_t algorithm = CTessarinDlg::AlgorithmFlag(options.algorithm);
            progress.SetProcessLabel(run.encryptingLabel);
            progress.SetFileLabel(shown);
            // An algorithm text that AlgorithmFlag does not know gives 0. It is reported as an
            // internal error instead of encrypting with no algorithm.
            if (algorithm == 0) {
                prepared.failure = PreparedRow::Failure::Internal;
            } else {
                // Joins the flags before the call, because EncryptEntryFile receives them.
                prepared.flags |= algorithm;
                CFileBarWatch bar(progress, workingPaths[row]);
                if (engine.EncryptEntryFile(workingPaths[row], prepared.flags, workingPaths, row) != 0) {
                    prepared.failure = PreparedRow::Failure::Encrypt;
                    prepared.fileError = engine.LastFileError();
                } else
                    bar.Finish();
            }
        }
    }
    // Collected per row, so the slot's messages are shown at acceptance in row order and not when
    // the thread produced them.
    prepared.messages = workers.TakeMessages(slot);
    return prepared;
}

// Records a marked original before anything else, even for a row that failed. It then shows the
// row's messages and its failure, and returns true only for Failure::None.
bool AcceptPreparedRow(UiHost& ui, const PreparedRow& row, const std::string& failurePrefix,
                       const std::string& workFolder, std::vector<ArchivedOriginal>& marked) {
    if (row.marked) marked.push_back(row.original);
    // A full work folder ends the run with one message, whichever row and step met it
    // first (with several threads that differs from run to run).
    if (row.failure != PreparedRow::Failure::None && IsFolderFullError(row.fileError)) {
        ui.MessageBox(std::string(WORK_FOLDER_FULL_TEXT) + "\n" + plat::WithSystemReason(workFolder, row.fileError),
                      "Error Occured", MsgButtons::Ok, MsgIcon::Stop);
        return false;
    }
    ShowMessages(row.messages, ui);
    switch (row.failure) {
        case PreparedRow::Failure::None: return true;
        case PreparedRow::Failure::Internal: ui.MessageBox("Internal Error", "", MsgButtons::Ok, MsgIcon::None); break;
        case PreparedRow::Failure::Compress:
        case PreparedRow::Failure::Encrypt:
            ui.MessageBox(failurePrefix + (row.failure == PreparedRow::Failure::Compress ? "compressed." : "encrypted."),
                          "Error Occured", MsgButtons::Ok, MsgIcon::Stop);
            break;
    }
    return false;
}

}  // namespace

bool PrepareRows(const RowRun& run, const CEngineBindings& engine, int threads, UiHost& ui, CProgressModel& progress,
                 std::vector<std::string>& workingPaths, std::vector<uint32_t>& flags,
                 std::vector<ArchivedOriginal>& marked) {
    const int rows = static_cast<int>(run.options.size());
    // At least one slot and never more slots than rows. For example, 8 threads for 3 rows give 3
    // slots, and 0 threads or 0 rows give 1.
    CWorkerBindings workers(engine, std::max(1, std::min(threads, rows)));
    std::vector<PreparedRow> prepared(static_cast<size_t>(rows));
    bool failed = false;
    RunRowsInOrder(
        rows, workers.Threads(),
        [&](int row, int slot) { prepared[row] = PrepareRow(run, workers, slot, row, workingPaths, progress); },
        [&](int row) {
            // Copied even for a row that is rejected next.
            flags[row] = prepared[row].flags;
            if (!AcceptPreparedRow(ui, prepared[row], run.failurePrefix(row), engine.workFolder, marked)) {
                failed = true;
                return false;
            }
            run.stepAfterRow();
            return true;
        },
        [&] { return progress.Stopped(); });
    return !failed;
}
