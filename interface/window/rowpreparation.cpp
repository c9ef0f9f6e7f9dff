#include "window/rowpreparation.h"

#include "bindings/scopedworkingfolder.h"
#include "port/progressmodel.h"

CRowWorkers::CRowWorkers(const CEngineBindings& engine, int threads) {
    for (int i = 0; i < threads; ++i) {
        Slot slot;
        slot.messages = std::make_unique<CDeferredMessages>();
        slot.engine = std::make_unique<CEngineBindings>(engine, *slot.messages);
        slots_.push_back(std::move(slot));
    }
}

PreparedRow CRowWorkers::Prepare(int slot, int row, int entryIndex, const std::string& original,
                                 const RowOptions& options, std::vector<std::string>& workingPaths,
                                 CProgressModel& progress, const RowLabels& labels) {
    Slot& worker = slots_[static_cast<size_t>(slot)];
    CEngineBindings& engine = *worker.engine;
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
    prepared.messages = worker.messages->Take();
    return prepared;
}
