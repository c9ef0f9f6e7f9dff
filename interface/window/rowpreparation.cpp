#include "window/rowpreparation.h"

#include "bindings/scopedworkingfolder.h"
#include "window/workerbindings.h"
#include "window/filebarwatch.h"
#include "port/progressmodel.h"

PreparedRow PrepareRow(CWorkerBindings& workers, int slot, int row, int entryIndex, const std::string& original,
                       const RowOptions& options, std::vector<std::string>& workingPaths, CProgressModel& progress,
                       const RowLabels& labels) {
    CEngineBindings& engine = workers.Engine(slot);
    PreparedRow prepared;
    const std::string shown = labels.fullPathShown ? original : FileNamePart(original);
    {
        const ScopedWorkingFolder rowFolder(engine, 'r', row);
        // Taken before the file is read for the archive: a file changed from here on is not
        // destroyed.
        if (options.deleteOriginal) {
            prepared.original = CTessarinDlg::ReadOriginal(engine, original, entryIndex);
            prepared.marked = true;
        }
        if (options.compress) {
            progress.SetProcessLabel(labels.compressing);
            progress.SetFileLabel(shown);
            prepared.flags |= FLAG_COMPRESSED;
            CFileBarWatch bar(progress, workingPaths[row]);
            if (engine.CompressEntryFile(workingPaths[row], workingPaths, row) != 0)
                prepared.failure = PreparedRow::Failure::Compress;
            else
                bar.Finish();
        }
        if (options.deleteOriginal) prepared.flags |= FLAG_DELETE_ORIGINAL;
        if (prepared.failure == PreparedRow::Failure::None && options.encrypt && !progress.Stopped()) {
            const uint32_t algorithm = CTessarinDlg::AlgorithmFlag(options.algorithm);
            progress.SetProcessLabel(labels.encrypting);
            progress.SetFileLabel(shown);
            if (algorithm == 0) {
                prepared.failure = PreparedRow::Failure::Internal;
            } else {
                prepared.flags |= algorithm;
                CFileBarWatch bar(progress, workingPaths[row]);
                if (engine.EncryptEntryFile(workingPaths[row], prepared.flags, workingPaths, row) != 0)
                    prepared.failure = PreparedRow::Failure::Encrypt;
                else
                    bar.Finish();
            }
        }
    }
    prepared.messages = workers.TakeMessages(slot);
    return prepared;
}

bool AcceptPreparedRow(UiHost& ui, const PreparedRow& row, const std::string& failurePrefix,
                       std::vector<ArchivedOriginal>& marked) {
    ShowMessages(row.messages, ui);
    if (row.marked) marked.push_back(row.original);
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
