#include "operations/create.h"

#include <algorithm>
#include <cerrno>

#include "archive/entryname.h"
#include "bindings/libraryhold.h"
#include "bindings/workfolder.h"
#include "operations/open.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

bool OpensAsRegularFile(const std::string& path) {
    const int fd = plat::OpenToExamine(path);
    if (fd < 0) return false;
    const bool regular = plat::RegularFileLength(fd) >= 0;
    plat::CloseFile(fd);
    return regular;
}

// Writes the rows' working files (and a self-decryptor's stub and libraries) into written.
// False after telling the callback.
bool WriteArchive(const CreateRequest& request, const std::vector<std::string>& workingPaths,
                  const std::vector<int64_t>& workingLengths, const std::vector<uint32_t>& flags,
                  CEngineBindings& engine, CPayloadArchive& archive,
                  CTemporaryArchive& written, RowsCallback& callback) {
    const bool selfDecrypting = IsSelfDecryptingPath(request.archivePath);
    archive.ResetEntries();
    std::string missing;
    if (selfDecrypting) {
        for (const char* library : {ENGINE_LIBRARY, COMPRESSION_LIBRARY})
            if (missing.empty() && !archive.AddEntry(request.programFolder + library, 0))
                missing = request.programFolder + library;
    }
    for (size_t i = 0; missing.empty() && i < request.rows.size(); ++i) {
        // Named after the person's file: the working file's name may be a stand-in.
        const ArchiveRow& row = request.rows[i];
        const std::string name = row.folderPart + StoredFileName(FileNamePart(row.sourcePath), flags[i]);
        // A working file made for the row is as long as it was made; a person's file is
        // measured now.
        const bool added = workingLengths[i] >= 0
                               ? archive.AddEntryOfLength(workingPaths[i], name, flags[i], workingLengths[i])
                               : archive.AddEntryNamed(workingPaths[i], name, flags[i]);
        if (!added) missing = row.sourcePath;
    }
    int result = ARCHIVE_SOURCE_OPEN_FAILED;
    if (missing.empty())
        result = selfDecrypting ? archive.CreateSelfDecryptingFile(request.programFolder + STUB_FILE_NAME, written,
                                                                   engine.PassPhraseFingerprint(),
                                                                   engine.WrappedKeyToWrite())
                                : archive.CreateArchiveFile(written, engine.PassPhraseFingerprint(),
                                                            engine.WrappedKeyToWrite());
    if (result == ARCHIVE_SUCCESS) return true;

    const std::string& failedPath = archive.LastFailedPath();
    callback.Failed({FailureKind::ArchiveNotWritten, failedPath.empty() ? request.archivePath : failedPath,
                     archive.LastSystemError()});
    // Which file was the reason, where one was.
    const int refused = archive.RefusedEntry();
    const std::string file = refused >= 0 ? archive.GetEntry(refused).sourcePath : request.archivePath;
    if (!missing.empty())
        callback.Failed({FailureKind::SourceUnreadable, missing, 0});
    else if (archive.LastWriteRefusal() == CPayloadArchive::WriteRefusal::NameLength)
        callback.Failed({FailureKind::UnstorableName, file, 0});
    else if (archive.LastWriteRefusal() != CPayloadArchive::WriteRefusal::None)
        callback.Failed({FailureKind::ArchiveTooLarge, file, 0});
    return false;
}

}  // namespace

std::string ProgramFolderOf(const CEngineBindings& engine) {
    const std::string folder = engine.LibraryPath("");
    return folder.empty() ? plat::OwnFolder() : plat::WithTrailingSeparator(folder);
}

int MostEntries(EntryLimit limit) {
    return limit == EntryLimit::Portable ? PORTABLE_ENTRY_COUNT : MOST_ENTRIES_IN_FILE;
}

int MostUserFiles(const std::string& archivePath, EntryLimit limit) {
    return MostEntries(limit) - FirstUserEntry(archivePath);
}

int EntriesForFiles(const std::string& archivePath, int files) { return files + FirstUserEntry(archivePath); }

bool CheckCreateRequest(const CreateRequest& request, RowsCallback& callback) {
    callback.Entering(ChangeStep::Check);
    if (request.rows.size() > static_cast<size_t>(MostUserFiles(request.archivePath, request.entryLimit))) {
        callback.Failed({FailureKind::ArchiveFull, request.archivePath, 0});
        return false;
    }
    int64_t existing = 0;
    if (IsSelfDecryptingPath(request.archivePath)) {
        for (const char* part : {STUB_FILE_NAME, ENGINE_LIBRARY, COMPRESSION_LIBRARY}) {
            const std::string path = request.programFolder + part;
            if (!OpensAsRegularFile(path)) {
                callback.Failed({FailureKind::LibraryUnusable, path, 0});
                return false;
            }
            existing += std::max<int64_t>(plat::FileSize(path), 0) + MostRecordBytes();
        }
    }
    std::vector<std::string> files;
    for (const ArchiveRow& row : request.rows) files.push_back(row.sourcePath);
    return FitsInArchive(files, existing, callback);
}

bool PrepareNewArchiveKeys(CEngineBindings& engine) {
    return engine.GenerateSessionKey() == 0 && engine.DerivePassPhraseKeys() == 0;
}

ChangeOutcome CreateArchive(const CreateRequest& request, CEngineBindings& engine, CPayloadArchive& archive,
                            RowsCallback& callback) {
    ChangeOutcome outcome;
    if (!CheckCreateRequest(request, callback)) return outcome;
    // The libraries stay loaded for the whole run.
    const bindings::LibraryHold hold(engine);
    std::vector<std::string> working;
    std::vector<int64_t> workingLengths;
    std::vector<uint32_t> flags;
    std::vector<MarkedOriginal> marked;
    const int firstEntry = FirstUserEntry(request.archivePath);
    bool failed = !PrepareArchiveRows(request.rows, firstEntry, engine, request.threads, callback, working, flags,
                                      marked, &workingLengths) &&
                  !callback.Stopped();
    if (!failed && !callback.Stopped() && engine.WrapSessionKey(1) != 0) {
        callback.Failed({FailureKind::LibraryUnusable, engine.LibraryPath(ENGINE_LIBRARY), 0});
        failed = true;
    }

    // The archive is written beside its final place and renamed there once it is complete,
    // fingerprinted and verified; until then a file of that name stays as it was. From here
    // to the end the archive's change lock is held.
    CArchiveChangeLock lock;
    CTemporaryArchive written;
    auto going = [&] { return !failed && !callback.Stopped(); };
    if (going() && !BeginArchiveChange(lock, request.archivePath, request.whenChosen, callback)) failed = true;
    if (going()) {
        callback.Entering(ChangeStep::Create);
        if (!written.Create(lock.TargetPath())) {
            callback.Failed({FailureKind::ArchiveNotWritten, request.archivePath, errno});
            failed = true;
        }
    }
    if (going()) {
        callback.Entering(ChangeStep::Write);
        failed = !WriteArchive(request, working, workingLengths, flags, engine, archive, written, callback);
    }
    if (going()) {
        callback.Entering(ChangeStep::Seal);
        int error = 0;
        if (!SealArchive(written, archive, engine, &error)) {
            callback.Failed({FailureKind::ArchiveNotWritten, written.Path(), error});
            failed = true;
        }
    }
    // Archive files get the usual permissions; a self-decrypting executable has those of a
    // new program, which its writer gave it.
    if (going() && !IsSelfDecryptingPath(request.archivePath))
        plat::SetModeOf(written.Descriptor(), plat::DefaultFileMode());
    if (going() && !PutArchiveInPlace(written, lock.TargetPath(), callback)) failed = true;
    if (failed || callback.Stopped()) {
        ClearWorkFolder(engine.WorkFolder());
        written.Discard();
        archive.ResetEntries();
        outcome.result = failed ? OperationResult::Failed : OperationResult::Cancelled;
        return outcome;
    }
    // Once the archive is in place the run can no longer be cancelled: originals go only now
    // that the archive holding them is complete, verified and in place, read back through
    // the descriptor of the very archive that was put there.
    const bool allGone = DestroyMarkedOriginals(marked, written.ReadPath(), engine, callback);
    outcome.identity = plat::IdentityOfDescriptor(written.Descriptor());
    lock.Release();
    callback.Entering(ChangeStep::Finish);
    ClearWorkFolder(engine.WorkFolder(), callback.Clearing());
    archive.ResetEntries();
    outcome.result = allGone ? OperationResult::Done : OperationResult::Partly;
    return outcome;
}
