#pragma once
// What every change of an archive on disk shares: the change lock beside the archive with
// the check that the archive is still the one read, sealing a freshly written archive with
// its file fingerprint and reading it back, and renaming it into place.
#include <string>

#include "archive/archivelock.h"
#include "archive/selfextractor.h"
#include "archive/temporaryarchive.h"
#include "bindings/enginebindings.h"
#include "operations/operationresult.h"
#include "platform/fileidentity.h"

// The steps of a change, in order; a front-end that words a failure by where it happened
// follows them through ChangeCallback::Entering.
enum class ChangeStep { Check, Prepare, Lock, Create, Write, Seal, Place, DestroyOriginals, Finish };

class ChangeCallback : public OperationCallback {
public:
    virtual void Entering(ChangeStep step) { (void)step; }
};

// How a change ended, and the archive it left at the name.
struct ChangeOutcome {
    OperationResult result = OperationResult::Failed;
    plat::FileIdentity identity;  // the new archive once in place, else unknown
    int firstNewEntry = -1;       // an addition in place: the index of its first entry
};

// Takes the change lock of the archive at path and checks under it that the archive on
// disk is still the one read (whenRead; unknown: there was none). False after telling the
// callback, with the lock let go: ArchiveLocked (another program holds the lock; path: the
// archive), ArchiveNotWritten (the lock file cannot be made or is not a regular file; path:
// the lock file, systemError: why), ArchiveChangedElsewhere (path: the archive).
[[nodiscard]] bool BeginArchiveChange(CArchiveChangeLock& lock, const std::string& path,
                                      const plat::FileIdentity& whenRead, ChangeCallback& callback);

// Appends the file fingerprint to the archive just written into `written` from `archive`'s
// entries, flushes it to disk and reads it back: the directory must be the one written and
// the fingerprint must match the bytes, all through the new archive's descriptor. False
// otherwise (failing bindings show their own text; *systemError: errno of a failed system
// call, else 0). archive then holds the directory read back.
[[nodiscard]] bool SealArchive(CTemporaryArchive& written, CPayloadArchive& archive, CEngineBindings& engine,
                               int* systemError);

// Renames a sealed archive over its target and flushes the folder. False after telling the
// callback: ArchiveNotWritten (path: the target, systemError: why), or
// ArchiveChangedElsewhere when another program swapped a name meanwhile (path: the target
// when the new archive reached it but another file then took the name; the temporary
// archive's path when nothing was renamed and the target was left as it was).
[[nodiscard]] bool PutArchiveInPlace(CTemporaryArchive& written, const std::string& target, ChangeCallback& callback);
