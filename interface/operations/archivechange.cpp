#include "operations/archivechange.h"

#include "platform/fileio.h"

#include <cerrno>
#include <cstring>
#include <vector>

bool BeginArchiveChange(CArchiveChangeLock& lock, const std::string& path, const plat::FileIdentity& whenRead,
                        ChangeCallback& callback) {
    callback.Entering(ChangeStep::Lock);
    switch (lock.Acquire(path)) {
        case CArchiveChangeLock::Result::Locked: break;
        case CArchiveChangeLock::Result::Busy: callback.Failed({FailureKind::ArchiveLocked, path, 0}); return false;
        case CArchiveChangeLock::Result::Failed:
        case CArchiveChangeLock::Result::Unusable:
            callback.Failed({FailureKind::ArchiveNotWritten, lock.LockPath(), lock.Error()});
            return false;
    }
    // Temporary archives of changes that were killed go now, under the lock.
    lock.SweepTemporaryArchives();
    if (lock.ArchiveIsStill(whenRead)) return true;
    lock.Release();
    callback.Failed({FailureKind::ArchiveChangedElsewhere, path, 0});
    return false;
}

bool SealArchive(CTemporaryArchive& written, CPayloadArchive& archive, CEngineBindings& engine, int* systemError) {
    *systemError = 0;
    // What was just written, to compare with what is read back.
    std::vector<PayloadEntry> entries;
    for (int i = 0; i < archive.GetEntryCount(); ++i) entries.push_back(archive.GetEntry(i));

    // Every read reaches the new archive through its descriptor, never by its name.
    const std::string reading = written.ReadPath();
    // A second set of bindings, so that the caller's paths stay as they are.
    CEngineBindings sealer(engine);
    sealer.SetCreatedArchivePath(reading);
    if (sealer.ComputeArchiveFingerprint(1) != 0) return false;
    engine.SetFileFingerprint(sealer.FileFingerprint());

    const int fd = written.Descriptor();
    const int64_t length = plat::LengthOf(fd);
    const bool appended = length >= 0 && plat::WriteAt(fd, sealer.FileFingerprint(), FINGERPRINT_LENGTH, length) &&
                          plat::SyncFile(fd);
    if (!appended) {
        *systemError = errno != 0 ? errno : EIO;
        return false;
    }

    // Read back: the same directory, and a fingerprint that matches the bytes on disk.
    const int read = archive.ReadDirectory(reading);
    if (read != ARCHIVE_SUCCESS) *systemError = archive.ReadError();
    bool same = read == ARCHIVE_SUCCESS && archive.GetEntryCount() == static_cast<int>(entries.size());
    for (size_t i = 0; same && i < entries.size(); ++i) {
        const PayloadEntry back = archive.GetEntry(static_cast<int>(i));
        same = back.name == entries[i].name && back.storedSize == entries[i].storedSize &&
               back.dataOffset == entries[i].dataOffset && back.flags == entries[i].flags;
    }
    if (!same) return false;
    sealer.SetOpenedArchivePath(reading);
    sealer.SetStoredFileFingerprint(archive.StoredFileFingerprint());
    return sealer.VerifyArchiveFingerprint() == 0;
}

bool PutArchiveInPlace(CTemporaryArchive& written, const std::string& target, ChangeCallback& callback) {
    callback.Entering(ChangeStep::Place);
    if (written.PutInPlace()) return true;
    const int error = errno;
    if (!written.NameWasSwapped())
        callback.Failed({FailureKind::ArchiveNotWritten, target, error});
    else
        callback.Failed({FailureKind::ArchiveChangedElsewhere, written.Placed() ? target : written.Path(), 0});
    return false;
}
