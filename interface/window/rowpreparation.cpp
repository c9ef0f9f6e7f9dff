#include "window/rowpreparation.h"

#include "bindings/scopedworkingfolder.h"
#include "port/progressmodel.h"

PreparedRow PrepareRow(CEngineBindings& engine, int row, int entryIndex, const std::string& original,
                       const RowOptions& options, std::vector<std::string>& workingPaths, CProgressModel& progress,
                       const RowLabels& labels) {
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
            if (engine.CompressEntryFile(workingPaths[row], workingPaths, row) != 0)
                prepared.failure = PreparedRow::Failure::Compress;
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
                if (engine.EncryptEntryFile(workingPaths[row], prepared.flags, workingPaths, row) != 0)
                    prepared.failure = PreparedRow::Failure::Encrypt;
            }
        }
    }
    return prepared;
}
