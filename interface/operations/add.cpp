#include "operations/add.h"

#include "archive/entryname.h"
#include "bindings/libraryhold.h"
#include "bindings/workfolder.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// Refused before anything is done: an archive that cannot be read, more entries than its
// table holds, or a size an archive cannot store.
bool CheckAddRequest(const AddRequest& request, CPayloadArchive& archive, RowsCallback& callback) {
    callback.Entering(ChangeStep::Check);
    const std::string& path = request.archivePath;
    if (archive.ReadDirectory(path) != ARCHIVE_SUCCESS) {
        callback.Failed({FailureKind::ArchiveUnreadable, path, 0});
        return false;
    }
    if (static_cast<int64_t>(request.rows.size()) + archive.GetEntryCount() > MostEntries(request.entryLimit)) {
        callback.Failed({FailureKind::ArchiveFull, path, 0});
        return false;
    }
    std::vector<std::string> files;
    for (const ArchiveRow& row : request.rows) files.push_back(row.sourcePath);
    return FitsInArchive(files, plat::FileSize(path), callback);
}

}  // namespace

ChangeOutcome AddToArchive(const AddRequest& request, CEngineBindings& engine, CPayloadArchive& archive,
                           RowsCallback& callback) {
    ChangeOutcome outcome;
    // The libraries stay loaded for the whole run.
    const bindings::LibraryHold hold(engine);
    auto end = [&](OperationResult result) {
        archive.ResetEntries();
        ClearWorkFolder(engine.WorkFolder());
        outcome.result = result;
        return outcome;
    };
    if (!CheckAddRequest(request, archive, callback)) return end(OperationResult::Failed);
    const int rows = static_cast<int>(request.rows.size());
    if (rows == 0) return end(OperationResult::Done);

    std::vector<std::string> working;
    std::vector<uint32_t> flags;
    std::vector<MarkedOriginal> marked;
    // The entry index of a marked original is known once the archive is read under the lock.
    if (!PrepareArchiveRows(request.rows, 0, engine, request.threads, callback, working, flags, marked))
        return end(callback.Stopped() ? OperationResult::Cancelled : OperationResult::Failed);

    // The change lock is held from reading the archive to destroying the originals.
    const std::string& path = request.archivePath;
    CArchiveChangeLock lock;
    if (!BeginArchiveChange(lock, path, request.whenRead, callback)) return end(OperationResult::Failed);
    callback.Entering(ChangeStep::Write);
    // Named after the person's files: a working file's name may be a stand-in.
    std::vector<std::string> entryNames(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        entryNames[i] = request.rows[i].folderPart + StoredFileName(FileNamePart(request.rows[i].sourcePath), flags[i]);
    CTemporaryArchive written;
    if (archive.AppendEntries(path, working, entryNames, flags.data(), written) != 0) {
        callback.Failed({FailureKind::ArchiveNotWritten,
                         archive.LastFailedPath().empty() ? path : archive.LastFailedPath(), archive.LastSystemError()});
        const int refused = archive.RefusedEntry() - (archive.GetEntryCount() - rows);
        if (archive.LastWriteRefusal() != CPayloadArchive::WriteRefusal::None && refused >= 0 && refused < rows)
            callback.Failed({archive.LastWriteRefusal() == CPayloadArchive::WriteRefusal::NameLength
                                 ? FailureKind::UnstorableName
                                 : FailureKind::ArchiveTooLarge,
                             request.rows[refused].sourcePath, 0});
        return end(OperationResult::Failed);
    }
    // The new entries are the last ones of the new archive.
    const int firstNew = archive.GetEntryCount() - rows;
    callback.Entering(ChangeStep::Seal);
    int error = 0;
    if (!SealArchive(written, archive, engine, &error)) {
        callback.Failed({FailureKind::ArchiveNotWritten, written.Path(), error});
        written.Discard();
        return end(OperationResult::Failed);
    }
    if (!PutArchiveInPlace(written, lock.TargetPath(), callback)) {
        written.Discard();
        return end(OperationResult::Failed);
    }
    // The archive holding them is complete, verified and in place; the lock is still held.
    for (MarkedOriginal& original : marked) original.entryIndex += firstNew;
    // Read back through the descriptor: the very archive that was put in place.
    const bool allGone = DestroyMarkedOriginals(marked, written.ReadPath(), engine, callback);
    outcome.identity = plat::IdentityOfDescriptor(written.Descriptor());
    outcome.firstNewEntry = firstNew;
    lock.Release();
    callback.Entering(ChangeStep::Finish);
    const ChangeOutcome done = end(allGone ? OperationResult::Done : OperationResult::Partly);
    return done;
}
