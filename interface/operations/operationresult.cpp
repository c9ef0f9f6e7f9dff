/*
 * Names results and failure kinds for logs and ranks results so that a run of steps keeps its
 * worst. Severity orders the results from Done at 0 to Cancelled at 5; Worse compares two by it,
 * and the name functions map each enumerator to its own spelling.
 */
#include "operations/operationresult.h"

namespace {

// Ranks follow the declared order of OperationResult, with Done lowest.
int Severity(OperationResult result) {
    switch (result) {
        case OperationResult::Done: return 0;
        case OperationResult::Partly: return 1;
        case OperationResult::Failed: return 2;
        case OperationResult::WrongPassPhrase: return 3;
        case OperationResult::BadArchive: return 4;
        case OperationResult::Cancelled: return 5;
    }
    // A value outside the enum, such as one cast from an int, ranks as Failed.
    return 2;
}

}  // namespace

const char* ResultName(OperationResult result) {
    switch (result) {
        case OperationResult::Done: return "Done";
        case OperationResult::Partly: return "Partly";
        case OperationResult::Failed: return "Failed";
        case OperationResult::WrongPassPhrase: return "WrongPassPhrase";
        case OperationResult::BadArchive: return "BadArchive";
        case OperationResult::Cancelled: return "Cancelled";
    }
    // Values outside the enum are named "?".
    return "?";
}

// Equal ranks return a; Worse(Partly, Cancelled) gives Cancelled because 5 beats 1.
OperationResult Worse(OperationResult a, OperationResult b) {
    return Severity(a) >= Severity(b) ? a : b;
}

// Every FailureKind enumerator has its own case, each spelled as declared.
const char* FailureKindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::ArchiveUnreadable: return "ArchiveUnreadable";
        case FailureKind::NotAnArchive: return "NotAnArchive";
        case FailureKind::ArchiveDamaged: return "ArchiveDamaged";
        case FailureKind::ArchiveEmpty: return "ArchiveEmpty";
        case FailureKind::ArchiveChangedElsewhere: return "ArchiveChangedElsewhere";
        case FailureKind::ArchiveLocked: return "ArchiveLocked";
        case FailureKind::ArchiveTooLarge: return "ArchiveTooLarge";
        case FailureKind::ArchiveFull: return "ArchiveFull";
        case FailureKind::ArchiveNotWritten: return "ArchiveNotWritten";
        case FailureKind::WorkFolderUnusable: return "WorkFolderUnusable";
        case FailureKind::WorkFolderFull: return "WorkFolderFull";
        case FailureKind::LibraryUnusable: return "LibraryUnusable";
        case FailureKind::SourceUnreadable: return "SourceUnreadable";
        case FailureKind::SourceChanged: return "SourceChanged";
        case FailureKind::DuplicateName: return "DuplicateName";
        case FailureKind::UnstorableName: return "UnstorableName";
        case FailureKind::UnsafeName: return "UnsafeName";
        case FailureKind::UnsafeFolder: return "UnsafeFolder";
        case FailureKind::FolderInTheWay: return "FolderInTheWay";
        case FailureKind::LinkInPath: return "LinkInPath";
        case FailureKind::DestinationUnwritable: return "DestinationUnwritable";
        case FailureKind::DecodeFailed: return "DecodeFailed";
        case FailureKind::OriginalNotDestroyed: return "OriginalNotDestroyed";
    }
    // The same "?" for a kind outside the enum.
    return "?";
}
