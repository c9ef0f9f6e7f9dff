/*
 * Maps operation results and reported failure kinds to the process exit codes that ExitCodeTable
 * lists. A Failed or Partly result may be raised to a more specific code by the failures it
 * reported. Each failure's kind maps to a code, a bad-archive kind with a nonzero system error
 * stays a general failure, and the highest-ranked code wins.
 */
#include "exit_codes.h"

namespace {

struct KindCode {
    FailureKind kind;
    int code;
};

// The failure kinds that decide a code of their own; every other kind is a plain failure.
const KindCode kKindCodes[] = {
    {FailureKind::NotAnArchive, EXIT_BAD_ARCHIVE},
    {FailureKind::ArchiveDamaged, EXIT_BAD_ARCHIVE},
    {FailureKind::ArchiveEmpty, EXIT_BAD_ARCHIVE},
};

// Which of two codes of a failed run says more (cancelled first, as a person stopped it).
int Rank(int code) {
    // A Failed run (general failure, rank 1) that reported one ArchiveDamaged failure becomes the
    // bad-archive code (rank 2).
    switch (code) {
        case EXIT_CANCELLED: return 4;
        case EXIT_WRONG_PASSPHRASE: return 3;
        case EXIT_BAD_ARCHIVE: return 2;
        case EXIT_FAILURE_GENERAL: return 1;
        default: return 0;
    }
}

}  // namespace

const char* ExitCodeTable() {
    return "  0  success\n"
           "  1  failure (a message on stderr says what went wrong)\n"
           "  2  usage error (the command line is wrong)\n"
           "  3  wrong pass phrase\n"
           "  4  damaged archive, or not an archive\n"
           "  5  cancelled (Ctrl-C, or a prompt answered with end of input)\n";
}

int ExitCodeFor(OperationResult result) {
    switch (result) {
        case OperationResult::Done: return EXIT_OK;
        case OperationResult::Partly: return EXIT_FAILURE_GENERAL;
        case OperationResult::Failed: return EXIT_FAILURE_GENERAL;
        case OperationResult::WrongPassPhrase: return EXIT_WRONG_PASSPHRASE;
        case OperationResult::BadArchive: return EXIT_BAD_ARCHIVE;
        case OperationResult::Cancelled: return EXIT_CANCELLED;
    }
    return EXIT_FAILURE_GENERAL;
}

int ExitCodeFor(FailureKind kind) {
    for (const KindCode& k : kKindCodes)
        if (k.kind == kind) return k.code;
    return EXIT_FAILURE_GENERAL;
}

int ExitCodeFor(const OperationFailure& failure) {
    const int code = ExitCodeFor(failure.kind);
    // A bad-archive kind with a nonzero systemError counts as a general failure.
    return code == EXIT_BAD_ARCHIVE && failure.systemError != 0 ? EXIT_FAILURE_GENERAL : code;
}

int ExitCodeFor(OperationResult result, const std::vector<OperationFailure>& reported) {
    int code = ExitCodeFor(result);
    // Done, WrongPassPhrase, BadArchive and Cancelled results keep their own code whatever was
    // reported.
    if (result != OperationResult::Failed && result != OperationResult::Partly) return code;
    for (const OperationFailure& failure : reported) {
        const int byKind = ExitCodeFor(failure);
        if (Rank(byKind) > Rank(code)) code = byKind;
    }
    return code;
}
