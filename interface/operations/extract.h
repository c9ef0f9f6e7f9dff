#pragma once
// Extraction: entries of an archive (the selected ones, or every user entry) copied into
// the work folder, decrypted, uncompressed and placed below a destination folder. Entries
// are worked on by several threads when asked and finished one by one, in request order,
// on the calling thread, where every question is asked and every failure told. An entry
// that cannot be extracted is reported and the run goes on; only an archive that cannot be
// read, a full work folder, Stop or Cancel end it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "operations/deferredmessages.h"
#include "operations/filebarwatch.h"
#include "operations/operationresult.h"
#include "operations/placeentry.h"
#include "platform/fileidentity.h"

class CEngineBindings;

enum class OverwritePolicy {
    Ask,                // every file that exists already brings the question
    AskForStoredFiles,  // only a plain entry's file brings it; decoded files replace theirs
    Replace,            // existing files are replaced without a question
};

struct ExtractRequest {
    std::string archivePath;
    plat::FileIdentity archiveIdentity;  // of the archive as it was read: another is refused
    int firstEntry = 0;                  // the first user entry: 2 in a self-decrypting file
    bool everyEntry = false;             // every user entry, in entry order; else `entries`
    std::vector<int> entries;            // entry indexes, extracted in this order
    std::string destinationFolder;
    OverwritePolicy overwrite = OverwritePolicy::Ask;
    int threads = 1;                     // threads that copy and decode; 0: one per processor
};

// The entry an event is about.
struct ExtractEntryInfo {
    int index = 0;
    std::string storedName;   // as in the archive
    uint32_t flags = 0;
    std::string fileName;     // the name it comes out as
    std::string destinationPath;
};

enum class ExtractStage {
    // On the thread working on the entry (a worker thread when threads > 1):
    Copying,        // its stored bytes are being copied into the work folder
    Decrypting,
    Uncompressing,
    // On the calling thread, in request order:
    Placing,        // its outcome follows: messages, failures, question, the file placed
    Done,           // finished, placed or not
    Refused,        // its name or a folder it goes into was refused (reported just before)
};

class ExtractCallback : public OperationCallback {
public:
    virtual void Stage(const ExtractEntryInfo& entry, ExtractStage stage) = 0;
    // A library call is about to read this working file; a watch that shows how far it got
    // (Finish() is called when it read all of it), or nullptr. Same thread as Stage.
    virtual std::unique_ptr<CFileBarWatch> WatchRead(const std::string& workingFile) {
        (void)workingFile;
        return nullptr;
    }
    // A file exists where the entry goes. storedPlain: a plain entry's stored copy.
    virtual OverwriteAnswer AskOverwrite(const ExtractEntryInfo& entry, const std::string& existingPath,
                                         bool storedPlain) = 0;
    // What the bindings said while copying and decoding the entry, for the front-end to
    // show (after Placing, on the calling thread).
    virtual void EngineMessages(const std::vector<DeferredMessage>& messages) = 0;
    // False refuses every entry that goes into the folder (UnsafeFolder). Called from the
    // threads that copy and decode.
    virtual bool MayWriteInto(const std::string& folder) const {
        (void)folder;
        return true;
    }
};

// Failures told through callback.Failed():
//   ArchiveUnreadable    the archive cannot be opened (path, systemError); the run ends
//   ArchiveChangedElsewhere  it is no longer the file that was read; the run ends
//   ArchiveDamaged       reading its directory or an entry's data failed or came up short
//                        (path: the archive, systemError: why, 0 for data cut short); the run ends
//   WorkFolderFull, WorkFolderUnusable  path: the work folder; the run ends
//   UnsafeName           path: the stored name; UnsafeFolder  path: the folder
//   DecodeFailed         path: the destination file. systemError 0: the bindings said why
//                        (EngineMessages); else its working copy could not be read: why
//   FolderInTheWay, LinkInPath, DestinationUnwritable  as PlaceEntry reports them
// Result: Done; Partly (an entry refused, failed or kept by answer No); Failed (the run
// ended early); Cancelled (the stop flag, or answer Stop).
// The bindings give the work folder (entries get folders of their own inside it; the
// caller clears it afterwards), the keys and the libraries; calls stop on the callback's
// stop flag.
[[nodiscard]] OperationResult ExtractEntries(CEngineBindings& engine, const ExtractRequest& request,
                                             ExtractCallback& callback);
