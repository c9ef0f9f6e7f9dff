// Entries are copied and decoded, each in a working folder of its own (entries whose
// stored names meet, "x.txt" compressed and "x.txt.gz" plain, never share a file), on a
// pool of threads with bindings of their own; their outcomes are told and their files
// placed in request order on the calling thread.
#include "operations/extract.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "archive/entryname.h"
#include "archive/sefileinfo.h"
#include "archive/selfextractor.h"
#include "archive/selfextractor_io.h"
#include "bindings/enginebindings.h"
#include "bindings/libraryhold.h"
#include "bindings/scopedworkingfolder.h"
#include "bindings/workfolder.h"
#include "operations/filebarwatch.h"
#include "operations/orderedrows.h"
#include "operations/pinnedarchive.h"
#include "operations/workerbindings.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// Passed with the entry index to ScopedWorkingFolder to name each entry's own working folder.
constexpr char ENTRY_WORKING_TAG = 'e';

// Binding results of the two decoding calls.
constexpr int WORKING_FILE_UNREADABLE = -3;

// The destination path comes from the destination folder together with the stored name and flags,
// so it matches where PlaceEntry puts the file.
ExtractEntryInfo InfoOf(const PayloadEntry& entry, int index, const std::string& destination) {
    return {index, entry.name, entry.flags, DisplayName(entry.name, entry.flags),
            EntryDestinationPath(destination, entry.name, entry.flags)};
}

// The stored name, and the name the file comes out as, stay inside the destination.
bool LandsInsideTheDestination(const PayloadEntry& entry) {
    // The stored name must pass IsSafeEntryName. The decoded name must then be non-empty and map
    // back exactly to the stored file name through StoredFileName, and the folder part joined to
    // the decoded name must be safe as well. Decode relies on this round trip when it cuts the
    // encrypted suffix off the stored name.
    if (!IsSafeEntryName(entry.name)) return false;
    const EntryNameParts parts = SplitEntryName(entry.name);
    const std::string plain = DisplayName(entry.name, entry.flags);
    return !plain.empty() && StoredFileName(plain, entry.flags) == parts.fileName &&
           IsSafeEntryName(parts.folderPart + plain);
}

// The first folder below the destination that the callback refuses, "" when none.
std::string RefusedFolder(const ExtractCallback& callback, const std::string& destination, const PayloadEntry& entry) {
    // The relative folder is walked one component at a time, and the callback is asked about each
    // growing prefix. For a/b it is asked about dest/a and then dest/a/b, and the walk stops at
    // the first refusal.
    std::string folder = plat::WithTrailingSeparator(destination);
    const std::string relative = FolderPartToRelativePath(SplitEntryName(entry.name).folderPart);
    for (size_t start = 0; start < relative.size();) {
        const size_t end = relative.find(plat::kFolderSeparator, start);
        const size_t stop = end == std::string::npos ? relative.size() : end;
        folder += relative.substr(start, stop - start);
        if (!callback.MayWriteInto(folder)) return folder;
        folder += plat::kFolderSeparator;
        // start moves past the separator. After the last component, stop equals relative.size(),
        // so the loop ends.
        start = stop + 1;
    }
    return "";
}

// One entry copied and decoded, waiting to be told and placed.
struct PreparedEntry {
    // Written by the first callback for its row and read by the second, so each field is set by
    // one worker and read later on the calling thread.
    std::optional<OperationFailure> refusal;  // its name or folder: the entry is skipped
    std::optional<OperationFailure> runEnd;   // the archive or the work folder: the run ends
    // Set when a call failed while the stop flag was up; the row then ends the run without any
    // message.
    bool stopped = false;
    int result = 0;                           // of the last decoding call
    // LastFileError after a failed decoding call; it reaches the person only when result is
    // WORKING_FILE_UNREADABLE.
    int fileError = 0;
    std::string finishedFile;  // in the work folder: what is placed
    // The deferred messages the slot's bindings produced while this row was prepared.
    std::vector<DeferredMessage> messages;
};

// A null flag counts as never raised, so such a run cannot be stopped this way.
bool Raised(const std::atomic<int>* flag) { return flag && flag->load() != 0; }

class EntryPreparer {
public:
    EntryPreparer(const ExtractRequest& request, ExtractCallback& callback, const CPayloadArchive& archive,
                  const std::string& readPath)
        : request_(request), callback_(callback), archive_(archive), readPath_(readPath) {}

    // Checks run in order: name, folders, then copy, then decode. Each refusal or failure returns
    // early and leaves its mark in prepared. finishedFile is set before the copy, so it names the
    // file that would exist once both decoding calls succeed.
    void Prepare(CEngineBindings& engine, archive_io::StdioFile& source, int index, PreparedEntry& prepared) const {
        const PayloadEntry entry = archive_.GetEntry(index);
        if (!LandsInsideTheDestination(entry)) {
            prepared.refusal = OperationFailure{FailureKind::UnsafeName, entry.name, 0};
            return;
        }
        const std::string unsafeFolder = RefusedFolder(callback_, request_.destinationFolder, entry);
        if (!unsafeFolder.empty()) {
            prepared.refusal = OperationFailure{FailureKind::UnsafeFolder, unsafeFolder, 0};
            return;
        }
        const ExtractEntryInfo info = InfoOf(entry, index, request_.destinationFolder);
        const ScopedWorkingFolder scope(engine, ENTRY_WORKING_TAG, index);
        prepared.finishedFile = scope.Path() + scope.WorkingName(DisplayName(entry.name, entry.flags));
        callback_.Stage(info, ExtractStage::Copying);
        uint8_t lastBytes[4] = {};
        // Decoding starts only after a full copy and only when no stop has been requested.
        if (!Copy(engine, source, index, scope.WorkingName(SplitEntryName(entry.name).fileName), lastBytes,
                  prepared) ||
            Raised(callback_.StopFlag()))
            return;
        Decode(engine, entry, info, lastBytes, prepared);
    }

private:
    // Each thread reads through a file of its own: the threads never share a position.
    bool Copy(CEngineBindings& engine, archive_io::StdioFile& source, int index, const std::string& workingName,
              uint8_t lastBytes[4], PreparedEntry& prepared) const {
        // A slot opens its reader on its first entry and keeps it open for that slot's later
        // entries.
        if (!source.Get() && !source.Open(readPath_, "rb")) {
            prepared.runEnd = OperationFailure{FailureKind::ArchiveDamaged, request_.archivePath, errno};
            return false;
        }
        // Clearing the stream error and errno lets the checks below tell a failure of this entry
        // from one left over by an earlier entry on the same reader.
        clearerr(source.Get());
        errno = 0;
        const int copied = archive_.CopyEntryToWorkFolder(source.Get(), index, engine.WorkFolder(), workingName,
                                                          lastBytes, engine.CallCancelFlag());
        if (copied == ARCHIVE_SUCCESS) return true;
        // errno is saved at once, before the calls below can change it.
        const int error = errno;
        // The cause is picked in order: the stop flag, then a read error on the archive, then any
        // errno, which points at the work folder, and finally data that ended early.
        if (Raised(callback_.StopFlag())) {
            prepared.stopped = true;
        } else if (ferror(source.Get())) {
            prepared.runEnd = OperationFailure{FailureKind::ArchiveDamaged, request_.archivePath, error};
        } else if (error != 0) {
            prepared.runEnd =
                OperationFailure{IsFolderFullError(error) ? FailureKind::WorkFolderFull : FailureKind::WorkFolderUnusable,
                                 EnclosingWorkFolder(engine.WorkFolder()), error};
        } else {
            prepared.runEnd = OperationFailure{FailureKind::ArchiveDamaged, request_.archivePath, 0};  // data cut short
        }
        return false;
    }

    // lastBytes: the last 4 bytes of the entry's stored data, just copied.
    void Decode(CEngineBindings& engine, const PayloadEntry& entry, const ExtractEntryInfo& info,
                const uint8_t lastBytes[4], PreparedEntry& prepared) const {
        // Decryption runs when any FLAG_ALGORITHMS bit is set, and uncompression when
        // FLAG_COMPRESSED is; an entry with neither stays as copied. Each watch follows the
        // working file its call reads.
        const std::string work = plat::WithTrailingSeparator(engine.WorkFolder());
        std::string stored = SplitEntryName(entry.name).fileName;
        if (entry.flags & FLAG_ALGORITHMS) {
            callback_.Stage(info, ExtractStage::Decrypting);
            const auto watch = callback_.WatchRead(work + ScopedWorkingName(engine, stored));
            prepared.result = engine.DecryptEntryFile(entry.name, DecryptionCodeOf(entry.flags), true, false,
                                                      entry.storedSize, lastBytes);
            if (!Decoded(engine, prepared)) return;
            if (watch) watch->Finish();
            // sizeof counts the terminator, so one is subtracted. After this the name is that of
            // the decrypted file, which the uncompress watch then follows.
            stored.resize(stored.size() - (sizeof ENCRYPTED_SUFFIX - 1));  // checked by LandsInsideTheDestination
        }
        // The stop flag is checked between the two calls as well.
        if ((entry.flags & FLAG_COMPRESSED) && !Raised(callback_.StopFlag())) {
            callback_.Stage(info, ExtractStage::Uncompressing);
            const auto watch = callback_.WatchRead(work + ScopedWorkingName(engine, stored));
            prepared.result = engine.UncompressInWorkFolder(entry.name, entry.flags);
            // Finish is called only when the call succeeded.
            if (Decoded(engine, prepared) && watch) watch->Finish();
        }
    }

    // False when the call failed; a full work folder ends the run.
    bool Decoded(const CEngineBindings& engine, PreparedEntry& prepared) const {
        // Of the failures, only a full work folder ends the run. Any other keeps result and
        // fileError for the calling thread to report as DecodeFailed.
        if (prepared.result == 0) return true;
        prepared.fileError = engine.LastFileError();
        if (Raised(callback_.StopFlag())) prepared.stopped = true;
        else if (IsFolderFullError(prepared.fileError))
            prepared.runEnd = OperationFailure{FailureKind::WorkFolderFull, EnclosingWorkFolder(engine.WorkFolder()),
                                               prepared.fileError};
        return false;
    }

    // All references: the preparer must not outlive the request, callback, archive and read path
    // it was given.
    const ExtractRequest& request_;
    ExtractCallback& callback_;
    const CPayloadArchive& archive_;
    const std::string& readPath_;
};

// The entries the request names, in its order; false when one is not a user entry.
bool EntriesOf(const ExtractRequest& request, int count, std::vector<int>& entries) {
    // Every entry is taken from firstEntry on, clamped at 0; firstEntry 2 with 5 entries gives 2,
    // 3 and 4. A listed index that is negative, below firstEntry or past count is dropped and
    // makes the run Partly. Duplicate indexes are kept.
    if (request.everyEntry) {
        for (int index = std::max(request.firstEntry, 0); index < count; ++index) entries.push_back(index);
        return true;
    }
    bool all = true;
    for (const int index : request.entries) {
        if (index >= request.firstEntry && index >= 0 && index < count) entries.push_back(index);
        else all = false;
    }
    return all;
}

// Any outcome other than these two is reported as DestinationUnwritable.
FailureKind KindOf(PlaceEntryOutcome outcome) {
    switch (outcome) {
        case PlaceEntryOutcome::FolderInTheWay: return FailureKind::FolderInTheWay;
        case PlaceEntryOutcome::LinkInPath: return FailureKind::LinkInPath;
        default: return FailureKind::DestinationUnwritable;
    }
}

}  // namespace

// The directory is read once from the pinned path, and the rows are then handed to RunRowsInOrder
// with one worker lambda and one calling-thread lambda.
OperationResult ExtractEntries(CEngineBindings& engine, const ExtractRequest& request, ExtractCallback& callback) {
    // The archive as it is now, read through one open file; it must still be the one read.
    const PinnedArchive pinned(request.archivePath);
    if (!pinned.Opened()) {
        callback.Failed({FailureKind::ArchiveUnreadable, request.archivePath, pinned.Error()});
        return OperationResult::Failed;
    }
    // A file at the same path that is not the one the request saw is refused.
    if (pinned.Identity() != request.archiveIdentity) {
        callback.Failed({FailureKind::ArchiveChangedElsewhere, request.archivePath, 0});
        return OperationResult::Failed;
    }
    CPayloadArchive archive;
    if (archive.ReadDirectory(pinned.Path()) != ARCHIVE_SUCCESS) {
        callback.Failed({FailureKind::ArchiveDamaged, request.archivePath, archive.ReadError()});
        return OperationResult::Failed;
    }
    std::vector<int> entries;
    // partly starts as true when the request named entries that cannot be extracted.
    bool partly = !EntriesOf(request, archive.GetEntryCount(), entries);

    const std::atomic<int>* stop = callback.StopFlag();
    // Library calls are cancelled through the stop flag only when the callback has one.
    std::optional<ScopedCallCancel> stopCalls;
    if (stop) stopCalls.emplace(engine, *stop);
    const bindings::LibraryHold hold(engine);  // the libraries stay loaded for the whole run
    const int rows = static_cast<int>(entries.size());
    const int threads = request.threads > 0 ? request.threads : DefaultThreadCount();
    // There are never more threads than rows and always at least one: 3 threads asked for 2 rows
    // give 2, and 0 rows still give 1.
    CWorkerBindings workers(engine, std::max(1, std::min(threads, rows)));
    std::vector<archive_io::StdioFile> readers(static_cast<size_t>(workers.Threads()));
    std::vector<PreparedEntry> prepared(static_cast<size_t>(rows));
    const EntryPreparer preparer(request, callback, archive, pinned.Path());
    bool failed = false;
    bool cancelled = false;
    const unsigned fileMode = plat::DefaultFileMode();  // the umask is read once for the run
    OpenDestination destination;

    RunRowsInOrder(
        rows, workers.Threads(),
        [&](int row, int slot) {
            // The slot picks the bindings and the reader. The slot's messages are taken straight
            // after, so each row holds only its own.
            preparer.Prepare(workers.Engine(slot), readers[slot], entries[row], prepared[row]);
            prepared[row].messages = workers.TakeMessages(slot);
        },
        [&](int row) {
            const PayloadEntry entry = archive.GetEntry(entries[row]);
            const ExtractEntryInfo info = InfoOf(entry, entries[row], request.destinationFolder);
            PreparedEntry& done = prepared[row];
            // No message here; the final result becomes Cancelled through the stop flag.
            if (done.stopped) return false;
            if (done.refusal) {
                callback.Failed(*done.refusal);
                callback.Stage(info, ExtractStage::Refused);
                partly = true;
                return true;
            }
            if (done.runEnd) {
                callback.Failed(*done.runEnd);
                failed = true;
                return false;
            }
            callback.Stage(info, ExtractStage::Placing);
            if (!done.messages.empty()) callback.EngineMessages(done.messages);
            if (done.result != 0) {
                // Told by the bindings, unless the entry's working copy could not be read.
                const int error = done.result == WORKING_FILE_UNREADABLE ? done.fileError : 0;
                callback.Failed({FailureKind::DecodeFailed, info.destinationPath, error});
                partly = true;
                callback.Stage(info, ExtractStage::Done);
                return true;
            }
            // Replace never asks. AskForStoredFiles asks only for plain entries, and without a
            // question the function stays empty.
            const bool plain = IsStoredPlain(entry.flags);
            const bool ask = request.overwrite == OverwritePolicy::Ask ||
                             (request.overwrite == OverwritePolicy::AskForStoredFiles && plain);
            OverwriteQuestion question;
            if (ask)
                question = [&](const std::string& existing) { return callback.AskOverwrite(info, existing, plain); };
            const PlaceEntryResult placed = PlaceEntry(request.destinationFolder, done.finishedFile, entry.name,
                                                       entry.flags, question, fileMode, destination);
            switch (placed.outcome) {
                case PlaceEntryOutcome::Placed: break;
                case PlaceEntryOutcome::Declined: partly = true; break;
                // Stop given as the answer still reaches Done, and then the row returns false.
                case PlaceEntryOutcome::Stopped: cancelled = true; break;
                default:
                    callback.Failed({KindOf(placed.outcome), placed.path, placed.systemError});
                    partly = true;
            }
            callback.Stage(info, ExtractStage::Done);
            return !cancelled;
        },
        [&] { return Raised(stop); });

    // Cancel outranks a failure, and a failure outranks Partly, so a stop raised late still gives
    // Cancelled.
    if (cancelled || Raised(stop)) return OperationResult::Cancelled;
    if (failed) return OperationResult::Failed;
    return partly ? OperationResult::Partly : OperationResult::Done;
}
