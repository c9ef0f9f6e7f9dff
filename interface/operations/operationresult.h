#pragma once
// What an operation came to, and what went wrong on the way, for every front-end: the
// windows turn both into their own messages, the command line into its exit code. An
// operation never shows anything itself.
#include <atomic>
#include <string>

// How a whole run ended.
enum class OperationResult : int {
    Done = 0,         // everything asked for was done
    Partly,           // the run reached its end; some files were not done (each reported)
    Failed,           // the run ended early (reported)
    WrongPassPhrase,  // every pass phrase offered was wrong
    BadArchive,       // not an archive, damaged, or holding no files
    Cancelled,        // Cancel, Ctrl-C or a declined question stopped it
};

// For logs and test output: "Done", "Partly", ...
const char* ResultName(OperationResult result);

// The worse of two results, for a run made of steps (Cancelled > BadArchive >
// WrongPassPhrase > Failed > Partly > Done).
OperationResult Worse(OperationResult a, OperationResult b);

// What a failure is about.
enum class FailureKind : int {
    // the archive as a whole
    ArchiveUnreadable,        // path: the archive, systemError: why
    NotAnArchive,
    ArchiveDamaged,
    ArchiveEmpty,
    ArchiveChangedElsewhere,  // another program changed it since it was read
    ArchiveLocked,            // another program is changing it now
    ArchiveTooLarge,          // it would reach 2^31 bytes
    ArchiveFull,              // no room for another entry
    ArchiveNotWritten,        // writing, sealing or putting it in place failed
    // the work folder and the libraries
    WorkFolderUnusable,
    WorkFolderFull,
    LibraryUnusable,          // path: the library
    // one file or entry
    SourceUnreadable,         // an original could not be read
    SourceChanged,            // it changed while it was being archived
    DuplicateName,
    UnstorableName,
    UnsafeName,               // an entry name that would land outside the destination
    UnsafeFolder,             // a destination folder other users can write to
    FolderInTheWay,           // path: where the file would go
    LinkInPath,               // path: the link met
    DestinationUnwritable,    // path: the file or folder, systemError: why
    DecodeFailed,             // decryption or uncompression of the entry failed
    OriginalNotDestroyed,     // path: the original kept
};

const char* FailureKindName(FailureKind kind);

struct OperationFailure {
    FailureKind kind;
    std::string path;     // the file, entry or folder it is about ("" when none)
    int systemError = 0;  // errno of the failed system call, 0 when none
};

// The part every operation's callback has; each operation adds what it asks or shows.
class OperationCallback {
public:
    virtual ~OperationCallback() = default;
    // A failure met on the way; whether the run goes on is the operation's decision and
    // shows in its result. The front-end says it in its own words, or gathers it.
    virtual void Failed(const OperationFailure& failure) = 0;
    // Raised by Cancel or Ctrl-C: the operation stops before its next step and inside a
    // file. nullptr: nothing can stop it.
    virtual const std::atomic<int>* StopFlag() const { return nullptr; }
};
