/*
 * Removes chosen entries by writing the archive again without them into a temporary archive,
 * sealing it and putting it in place under the change lock. The steps run in order: lock and
 * identity check, Write, Seal, placing. Each failure is reported to the callback and returns an
 * outcome that is not Done, and the old archive stays in place.
 */
#include "operations/remove.h"

#include <algorithm>

#include "operations/open.h"

ChangeOutcome RemoveEntries(const RemoveRequest& request, CEngineBindings& engine, CPayloadArchive& archive,
                            ChangeCallback& callback) {
    ChangeOutcome outcome;
    const std::string& path = request.archivePath;
    std::vector<int> indexes = request.entryIndexes;
    std::sort(indexes.begin(), indexes.end());
    // Sorted and deduplicated, so an entry chosen twice counts once: {3,1,3} becomes {1,3}.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (indexes.empty()) return outcome;

    CArchiveChangeLock lock;
    if (!BeginArchiveChange(lock, path, request.whenRead, callback)) return outcome;
    callback.Entering(ChangeStep::Write);
    // An archive file without entries is no archive: its last entry cannot go. A
    // self-decrypting executable keeps its libraries.
    const bool selfDecrypting = IsSelfDecryptingPath(path);
    // The emptiness test is made only when the directory reads; a self-decrypting archive skips
    // it.
    if (!selfDecrypting && archive.ReadDirectory(path) == ARCHIVE_SUCCESS &&
        static_cast<int>(indexes.size()) >= archive.GetEntryCount()) {
        callback.Failed({FailureKind::ArchiveEmpty, path, 0});
        return outcome;
    }
    // The archive class counts the person's files.
    const int first = FirstUserEntry(path);
    std::vector<int> positions;
    // Example: when FirstUserEntry gives 2, index 2 becomes position 0.
    for (const int index : indexes) positions.push_back(index - first);
    CTemporaryArchive written;
    if (!archive.RemoveEntries(path, positions.data(), static_cast<int>(positions.size()), written)) {
        callback.Failed({FailureKind::ArchiveNotWritten,
                         archive.LastFailedPath().empty() ? path : archive.LastFailedPath(), archive.LastSystemError()});
        return outcome;
    }
    callback.Entering(ChangeStep::Seal);
    int error = 0;
    if (!SealArchive(written, archive, engine, &error)) {
        written.Discard();
        callback.Failed({FailureKind::ArchiveNotWritten, written.Path(), error});
        return outcome;
    }
    if (!PutArchiveInPlace(written, lock.TargetPath(), callback)) return outcome;
    // Taken from the written file's descriptor, so it describes the archive now in place.
    outcome.identity = plat::IdentityOfDescriptor(written.Descriptor());
    outcome.result = OperationResult::Done;
    return outcome;
}
