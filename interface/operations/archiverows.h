#pragma once
// The rows of a creation or an addition: what each asks, how each is prepared before the
// archive is written (the original's digest when it is to be destroyed, compressed,
// encrypted, on a pool of threads, accepted in row order), and the originals destroyed
// once the archive holding them is complete, read back and in place.
#include <cstdint>
#include <string>
#include <vector>

#include "bindings/enginebindings.h"
#include "operations/archivechange.h"
#include "operations/deferredmessages.h"
#include "platform/destroyfile.h"

class CProgressModel;
class WorkFolderProgress;

struct ArchiveRow {
    std::string sourcePath;   // the person's file
    std::string folderPart;   // the folder it is stored under: "" or "docs\2000\"
    bool encrypt = false;
    uint32_t algorithm = 0;   // FLAG_DES, FLAG_DESX, FLAG_2DES or FLAG_3DES (encrypt with 0: refused)
    bool compress = false;
    bool deleteOriginal = false;
};

// What became of an original marked Delete Original.
enum class OriginalFate {
    Destroyed,             // destroy: how (Destroyed, or only this name removed)
    DestroyFailed,         // destroy: why it is kept
    ChangedWhileArchived,  // the archive gives back other bytes than were read: kept
    NotReadBack,           // the archive's entry could not be read back to check it: kept
    NotReadAgain,          // the original could not be read whole when it was archived: kept
};

struct OriginalOutcome {
    std::string path;
    OriginalFate fate = OriginalFate::Destroyed;
    plat::DestroyResult destroy;
};

enum class RowFailure { Compress, Encrypt, UnknownAlgorithm };
enum class RowStage { Compressing, Encrypting };

// What a creation or an addition tells its front-end beyond the steps and failures of a change.
class RowsCallback : public ChangeCallback {
public:
    // A row's preparation reached a stage (called on the row's worker thread).
    virtual void RowStage(int row, ::RowStage stage) {
        (void)row;
        (void)stage;
    }
    // A row was prepared and accepted, in row order.
    virtual void RowAccepted(int row) { (void)row; }
    // What a row's bindings would have shown, when the run reaches the row.
    virtual void BindingMessages(const std::vector<DeferredMessage>& messages) { (void)messages; }
    // A row failed and ends the run; by default told as Failed(failure).
    virtual void RowFailed(int row, RowFailure what, const OperationFailure& failure) {
        (void)row;
        (void)what;
        Failed(failure);
    }
    // The progress model whose file bar follows a library call through a large file; nullptr: none.
    virtual CProgressModel* FileBar() { return nullptr; }
    // Before and after each original marked Delete Original is dealt with. By default an
    // original kept is told as Failed(OriginalNotDestroyed).
    virtual void DestroyingOriginal(const std::string& path) { (void)path; }
    virtual void Original(const OriginalOutcome& outcome);
    virtual void OriginalsDone() {}
    // Told about each file as the work folder is cleared at the end; nullptr: nothing.
    virtual WorkFolderProgress* Clearing() { return nullptr; }

    bool Stopped() const {
        const std::atomic<int>* flag = StopFlag();
        return flag && flag->load() != 0;
    }
};

// A marked original as it was read for the archive.
struct MarkedOriginal {
    std::string path;
    plat::FileIdentity identity;
    uint8_t digest[16] = {};
    bool digested = false;  // false: it could not be read whole; it is never destroyed
    int entryIndex = -1;
};

// Prepares every row on `threads` threads; workingPaths[row] (the source on entry) becomes the
// file to store, flags[row] its entry flags; marked gets the rows marked Delete Original.
// workingLengths, when given, gets each working file's length as it was made (-1 for a
// person's file stored as it is, whose length is taken when it is written).
// False when a row failed (told) or the run was stopped.
[[nodiscard]] bool PrepareArchiveRows(const std::vector<ArchiveRow>& rows, int firstEntryIndex,
                                      const CEngineBindings& engine, int threads, RowsCallback& callback,
                                      std::vector<std::string>& workingPaths, std::vector<uint32_t>& flags,
                                      std::vector<MarkedOriginal>& marked,
                                      std::vector<int64_t>* workingLengths = nullptr);

// Destroys each original whose entry in the archive (read through archivePath) gives back its
// digest and that is still the file that was archived; tells the callback each one's fate.
// False when one was kept.
bool DestroyMarkedOriginals(const std::vector<MarkedOriginal>& originals, const std::string& archivePath,
                            CEngineBindings& engine, RowsCallback& callback);

// Refuses (ArchiveTooLarge, path: the file) files that would take an archive already
// existingBytes long to 2^31 bytes or beyond, whatever compression and encryption make of them.
[[nodiscard]] bool FitsInArchive(const std::vector<std::string>& files, int64_t existingBytes, RowsCallback& callback);
// The bytes a directory record may take, counted per file.
int64_t MostRecordBytes();

// Text after the last '/' or '\\': the file name an entry is named after.
std::string FileNamePart(const std::string& path);

// Threads for a run: asked, or one per processor when 0.
int RunThreads(int asked);
