// The file fingerprint of an archive: computing it for appending, and checking the one an
// archive carries in its last 16 bytes.
#include <cstdint>
#include <cstring>

#include "bindings/enginebindings.h"
#include "bindings/enginebindings_calls.h"
#include "platform/files.h"

using bindings::CallExport;
using bindings::Operation;
using bindings::Outcome;

// Selector 1 digests the archive just created and any other value digests the opened one; the
// digest is written into computedFileFingerprint, and any outcome but Done is reported through the
// compute table, whose result is returned.
int CEngineBindings::ComputeArchiveFingerprint(int selector) {
    const std::string& archive = selector == 1 ? createdArchivePath : openedArchivePath;
    const Outcome outcome = CallExport<bindings::DigestFileFn>(
        LibraryPath(ENGINE_LIBRARY), "digestFile", true, archive.c_str(), computedFileFingerprint);
    if (outcome != Outcome::Done)
        return bindings::ReportFailure(ui_, Operation::ComputeArchiveFingerprint, flavour_, outcome);
    return 0;
}

int CEngineBindings::VerifyArchiveFingerprint() {
    // Taken from the stored field's size, so the trailing part skipped below always matches the
    // bytes compared at the end.
    constexpr int64_t kFingerprintLength = sizeof storedFileFingerprint;
    const int64_t length = plat::FileSize(openedArchivePath);
    // A negative size means the size could not be read, and it is reported like a failed call.
    if (length < 0)
        return bindings::ReportFailure(ui_, Operation::VerifyArchiveFingerprint, flavour_, Outcome::CallFailed);
    // A file no longer than the fingerprint has no content in front of it, for example a 16-byte
    // file leaves 0 bytes to digest.
    if (length <= kFingerprintLength) {
        ui_.MessageBox("Couldn't Decrypt this File", "", MsgButtons::Ok, MsgIcon::None);
        return -1;
    }
    // One message serves both the oversized case and a real mismatch, with its wording chosen by
    // flavour.
    const char* mismatch =
        flavour_ == BindingFlavour::MainProgram ? "File had been corrupted" : "Correcpted File:";
    if (length - kFingerprintLength > static_cast<int64_t>(UINT32_MAX)) {
        // No archive is this large: the engine's length argument could not cover it.
        ui_.MessageBox(mismatch, "", MsgButtons::Ok, MsgIcon::None);
        return -1;
    }

    // Only the bytes before the trailing fingerprint are digested, so a 1000-byte archive has its
    // first 984 bytes hashed.
    const Outcome outcome = CallExport<bindings::DigestFileWithLenFn>(
        LibraryPath(ENGINE_LIBRARY), "digestFileWithLen", true, openedArchivePath.c_str(),
        static_cast<unsigned int>(length - kFingerprintLength), computedFileFingerprint);
    if (outcome != Outcome::Done)
        return bindings::ReportFailure(ui_, Operation::VerifyArchiveFingerprint, flavour_, outcome);
    if (std::memcmp(computedFileFingerprint, storedFileFingerprint, sizeof storedFileFingerprint) != 0) {
        ui_.MessageBox(mismatch, "", MsgButtons::Ok, MsgIcon::None);
        return -1;
    }
    return 0;
}
