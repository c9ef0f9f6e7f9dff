/*
 * Prepares chosen files for an archive and later destroys the originals marked for it.
 * PrepareArchiveRows runs PrepareRow for the rows on worker slots, compressing and/or encrypting
 * each in its own working folder. AcceptRow then takes each prepared result, collects marked
 * originals and ends the run at a failure. FitsInArchive bounds the grown archive's size before
 * any work. DestroyMarkedOriginals, run once the archive is in place, deletes only originals whose
 * entry decodes back to the digest taken before the file was read.
 */
#include "operations/archiverows.h"

#include <algorithm>

#include "archive/selfextractor.h"
#include "bindings/scopedworkingfolder.h"
#include "bindings/workfolder.h"
#include "operations/filebarwatch.h"
#include "operations/orderedrows.h"
#include "operations/workerbindings.h"
#include "platform/files.h"

namespace {

// Stored bytes can outgrow the original: gzip's headers and stored blocks, the cipher's
// padding block and the 4-byte length. This bound is generous on purpose.
int64_t MostStoredBytes(int64_t fileSize) { return fileSize + fileSize / 1024 + 4096; }

// One row's result, filled by PrepareRow and read by AcceptRow; failure and fileError matter only
// when failed is set.
struct PreparedRow {
    bool failed = false;
    RowFailure failure = RowFailure::Compress;
    int fileError = 0;  // errno behind a failed compression or encryption
    uint32_t flags = 0;
    int64_t workingLength = -1;  // of the compressed or encrypted working file
    bool marked = false;
    // Added to the marked list only when marked is true.
    MarkedOriginal original;
    std::vector<DeferredMessage> messages;
};

// A file bar that follows the library call when the front-end shows one (and the file,
// where its length is known, is long enough to be watched).
class OptionalFileBar {
public:
    OptionalFileBar(CProgressModel* progress, const std::string& path, int64_t knownLength = -1) {
        // A negative knownLength means the length is unknown, so the file is watched anyway. A
        // known length below LEAST_WATCHED_BYTES gets no bar, and so does a null progress model.
        if (progress && (knownLength < 0 || knownLength >= CFileBarWatch::LEAST_WATCHED_BYTES))
            watch_ = std::make_unique<CFileBarWatch>(*progress, path);
    }
    // Called only after a successful library call; a failed one just lets the watch be destroyed
    // with the object.
    void Finish() {
        if (watch_) watch_->Finish();
    }

private:
    std::unique_ptr<CFileBarWatch> watch_;
};

// One row through the bindings of a worker's slot, in the row's own working folder (tag
// 'r', index row). What the bindings would have shown is kept in the result.
PreparedRow PrepareRow(const ArchiveRow& row, int index, int entryIndex, CWorkerBindings& workers, int slot,
                       std::vector<std::string>& workingPaths, RowsCallback& callback) {
    CEngineBindings& engine = workers.Engine(slot);
    PreparedRow prepared;
    // Keeps the bindings' last file error, so AcceptRow can tell a full work folder from an
    // unreadable source.
    auto fail = [&](RowFailure what) {
        prepared.failed = true;
        prepared.failure = what;
        prepared.fileError = engine.LastFileError();
    };
    {
        // The inner block closes the row's working folder before the slot's messages are taken
        // below.
        const ScopedWorkingFolder rowFolder(engine, 'r', index);
        // Taken before the file is read for the archive: a file changed from here on is not
        // destroyed.
        if (row.deleteOriginal) {
            prepared.original.path = row.sourcePath;
            prepared.original.entryIndex = entryIndex;
            // When the digest cannot be taken, digested stays false and the original is later
            // reported NotReadAgain instead of being destroyed.
            prepared.original.digested =
                engine.DigestOriginal(row.sourcePath, prepared.original.digest, &prepared.original.identity) == 0;
            prepared.marked = true;
        }
        if (row.compress) {
            callback.RowStage(index, RowStage::Compressing);
            prepared.flags |= FLAG_COMPRESSED;
            OptionalFileBar bar(callback.FileBar(), workingPaths[index]);
            // With encryption asked too, the bindings get the compressed flag and the algorithm
            // bit together before compressing.
            if (row.encrypt && row.algorithm != 0)
                bindings::EncryptWhileCompressing(engine, prepared.flags | row.algorithm);
            if (engine.CompressEntryFile(workingPaths[index], workingPaths, index) != 0) {
                fail(RowFailure::Compress);
            } else {
                bar.Finish();
                // The compressed length is passed to the encryption bar to decide whether the file
                // is long enough to watch.
                prepared.workingLength = engine.LastEntryFileLength();
            }
        }
        // Set even when compression failed.
        if (row.deleteOriginal) prepared.flags |= FLAG_DELETE_ORIGINAL;
        // Skipped after a failed compression or once a stop is asked; a row stopped here is
        // neither failed nor encrypted.
        if (!prepared.failed && row.encrypt && !callback.Stopped()) {
            callback.RowStage(index, RowStage::Encrypting);
            // An encrypt row without an algorithm bit fails here as UnknownAlgorithm, which
            // AcceptRow reports as LibraryUnusable.
            if (row.algorithm == 0) {
                prepared.failed = true;
                prepared.failure = RowFailure::UnknownAlgorithm;
            } else {
                prepared.flags |= row.algorithm;
                OptionalFileBar bar(callback.FileBar(), workingPaths[index], prepared.workingLength);
                if (engine.EncryptEntryFile(workingPaths[index], prepared.flags, workingPaths, index) != 0) {
                    fail(RowFailure::Encrypt);
                } else {
                    bar.Finish();
                    prepared.workingLength = engine.LastEntryFileLength();
                }
            }
        }
    }
    // What the slot's bindings would have shown is carried in the result for AcceptRow to hand to
    // the callback.
    prepared.messages = workers.TakeMessages(slot);
    return prepared;
}

// False when the row ends the run (told).
bool AcceptRow(const PreparedRow& prepared, int index, const ArchiveRow& row, const std::string& workFolder,
               RowsCallback& callback, std::vector<MarkedOriginal>& marked) {
    // Recorded before the failure checks.
    if (prepared.marked) marked.push_back(prepared.original);
    // A full work folder ends the run once, whichever row and step met it first (with
    // several threads that differs from run to run).
    if (prepared.failed && IsFolderFullError(prepared.fileError)) {
        // The row's binding messages are not shown in this case.
        callback.Failed({FailureKind::WorkFolderFull, workFolder, prepared.fileError});
        return false;
    }
    callback.BindingMessages(prepared.messages);
    if (!prepared.failed) return true;
    // Any other failure is laid on the source file, with its errno.
    const FailureKind kind =
        prepared.failure == RowFailure::UnknownAlgorithm ? FailureKind::LibraryUnusable : FailureKind::SourceUnreadable;
    callback.RowFailed(index, prepared.failure, {kind, row.sourcePath, prepared.fileError});
    return false;
}

}  // namespace

void RowsCallback::Original(const OriginalOutcome& outcome) {
    // Every fate other than Destroyed becomes an OriginalNotDestroyed failure, carrying the error
    // of the destroy attempt.
    if (outcome.fate != OriginalFate::Destroyed)
        Failed({FailureKind::OriginalNotDestroyed, outcome.path, outcome.destroy.error});
}

std::string FileNamePart(const std::string& path) {
    // Cuts at the last slash or backslash: "a/b\c.txt" gives "c.txt", and a path ending in a
    // separator gives an empty name.
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Zero or a negative count asks DefaultThreadCount.
int RunThreads(int asked) { return asked > 0 ? asked : DefaultThreadCount(); }

// A directory record is bounded by 16 bytes plus the longest name.
int64_t MostRecordBytes() { return 16 + MAX_NAME_LENGTH; }

bool PrepareArchiveRows(const std::vector<ArchiveRow>& rows, int firstEntryIndex, const CEngineBindings& engine,
                        int threads, RowsCallback& callback, std::vector<std::string>& workingPaths,
                        std::vector<uint32_t>& flags, std::vector<MarkedOriginal>& marked,
                        std::vector<int64_t>* workingLengths) {
    const int count = static_cast<int>(rows.size());
    callback.Entering(ChangeStep::Prepare);
    workingPaths.resize(rows.size());
    // Each working path starts as the row's own source file, so a row neither compressed nor
    // encrypted is archived straight from it.
    for (int i = 0; i < count; ++i) workingPaths[i] = rows[i].sourcePath;
    flags.assign(rows.size(), 0);
    if (workingLengths) workingLengths->assign(rows.size(), -1);
    // Never more slots than rows and never fewer than one: 3 rows with threads 8 give 3 slots, and
    // 0 rows still build one.
    CWorkerBindings workers(engine, std::max(1, std::min(RunThreads(threads), count)));
    std::vector<PreparedRow> prepared(rows.size());
    bool failed = false;
    RunRowsInOrder(
        count, workers.Threads(),
        [&](int row, int slot) {
            // Each result lands at its own row's index, so slots never write to the same element.
            prepared[row] =
                PrepareRow(rows[row], row, firstEntryIndex + row, workers, slot, workingPaths, callback);
        },
        [&](int row) {
            // Flags and length are copied before AcceptRow, so the outputs hold even the failing
            // row's values.
            flags[row] = prepared[row].flags;
            if (workingLengths) (*workingLengths)[row] = prepared[row].workingLength;
            if (!AcceptRow(prepared[row], row, rows[row], engine.WorkFolder(), callback, marked)) {
                failed = true;
                // Returning false ends the run at this row.
                return false;
            }
            callback.RowAccepted(row);
            return true;
        },
        [&] { return callback.Stopped(); });
    // A stop asked after every row succeeded still counts as not prepared.
    return !failed && !callback.Stopped();
}

bool DestroyMarkedOriginals(const std::vector<MarkedOriginal>& originals, const std::string& archivePath,
                            CEngineBindings& engine, RowsCallback& callback) {
    callback.Entering(ChangeStep::DestroyOriginals);
    bool allGone = true;
    for (const MarkedOriginal& original : originals) {
        callback.DestroyingOriginal(original.path);
        OriginalOutcome outcome;
        outcome.path = original.path;
        // Only a file the archive in place gives back byte for byte is destroyed.
        const int readBack =
            original.digested ? engine.EntryDecodesTo(archivePath, original.entryIndex, original.digest) : -1;
        if (readBack == 1)
            outcome.fate = OriginalFate::ChangedWhileArchived;
        else if (readBack != 0)
            outcome.fate = original.digested ? OriginalFate::NotReadBack : OriginalFate::NotReadAgain;
        else {
            // The deletion is checked against the identity taken with the digest.
            outcome.destroy = plat::DestroyFileByIdentity(original.path, original.identity);
            const bool gone = outcome.destroy.outcome == plat::DestroyOutcome::Destroyed ||
                              outcome.destroy.outcome == plat::DestroyOutcome::OtherLinksRemain;
            outcome.fate = gone ? OriginalFate::Destroyed : OriginalFate::DestroyFailed;
        }
        // One kept original makes the result false, but the loop still goes on to the rest.
        allGone = allGone && outcome.fate == OriginalFate::Destroyed;
        callback.Original(outcome);
    }
    // Called even when the list is empty.
    callback.OriginalsDone();
    return allGone;
}

bool FitsInArchive(const std::vector<std::string>& files, int64_t existingBytes, RowsCallback& callback) {
    // Starts from the existing file plus one trailer and one fingerprint; a 1,048,576-byte file
    // then adds 1,048,576 + 1,024 + 4,096 bytes and one record bound.
    int64_t total = existingBytes + static_cast<int64_t>(TRAILER_LENGTH) + static_cast<int64_t>(FINGERPRINT_LENGTH);
    for (const std::string& file : files) {
        const int64_t size = plat::FileSize(file);
        // A negative size, an unreadable file, adds nothing.
        if (size >= 0) total += MostStoredBytes(size) + MostRecordBytes();
        // Checked after each file, so the path reported is the first file that is too large by
        // itself or that takes the total over MAX_STORED_VALUE.
        if (size > static_cast<int64_t>(MAX_STORED_VALUE) || total > static_cast<int64_t>(MAX_STORED_VALUE)) {
            callback.Failed({FailureKind::ArchiveTooLarge, file, 0});
            return false;
        }
    }
    return true;
}
