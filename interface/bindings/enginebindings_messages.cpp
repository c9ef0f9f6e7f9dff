// The failure messages of the binding operations and the result each failure returns.
#include "bindings/enginebindings_calls.h"

namespace bindings {
namespace {

// Every failure row below shows either the stop icon or no icon.
constexpr MsgIcon kStop = MsgIcon::Stop;
constexpr MsgIcon kPlain = MsgIcon::None;

// Export results of the key operations are not examined; their callFailed row is unused.
const OperationFailures kGenerateSessionKey = {
    {"Couldn't find vaskorno10.dll file.", "", kStop, -1},
    {"Error occurred while generating random number.", "", kStop, -1},
    {"Error occurred while generating random number.", "", kStop, -1},
};
const OperationFailures kDerivePassPhraseKeysMain = {
    {"Error occurred while loading the Dynamic Link Library.", "", kStop, -1},
    {"Error occurred while generating Finger Print of Key.", "", kStop, -1},
    {"Error occurred while generating Finger Print of Key.", "", kStop, -1},
};
const OperationFailures kDerivePassPhraseKeysSelfDecryptor = {
    {"Error occurred while loading the Dynamic Link Library:digest PWD.", "", kStop, -1},
    {"Error occurred while generating Finger Print of Key.", "", kStop, -1},
    {"Error occurred while generating Finger Print of Key.", "", kStop, -1},
};
const OperationFailures kSessionKeyWrapping = {
    {"Error occurred while loading the Dynamic Link Library.", "", kStop, -1},
    {"Error occurred while Encrypting session Key.", "", kStop, -1},
    {"Error occurred while Encrypting session Key.", "", kStop, -1},
};
const OperationFailures kEncryptEntryFile = {
    {"Error occurred while loading vaskorno10.dll.", "", kStop, -1},
    {"Error occurred while encrypting the file(s).", "", kStop, -1},
    {"Error occurred while encrypting the file(s).", "", kStop, -1},
};
const OperationFailures kCompressEntryFile = {
    {"Couldn't load compression.dll", "", kStop, -1},
    {"Error occurred while compressing the file(s).", "", kStop, -1},
    {"Error occurred while compressing the file(s).", "", kStop, -1},
};
// Every row of the decrypt and uncompress tables returns -2, while the encrypt, compress and key
// tables return -1.
const OperationFailures kDecryptEntryFile = {
    {"Error occurred while loading the Dynamic Link Library.", "", kStop, -2},
    {"Error occurred while decrypting the file(s).", "", kStop, -2},
    {"Error occurred while decrypting the file(s).", "", kStop, -2},
};
const OperationFailures kUncompressEntryFileMain = {
    {"Couldn't load dll file", "", kStop, -2},
    {"Error occurred while Uncompressing the file.", "", kStop, -2},
    {"Error occurred while Uncompressing the file.", "", kStop, -2},
};
const OperationFailures kUncompressEntryFileSelfDecryptor = {
    {"Couldn't load the Dynamic Link Library.", "", kStop, -2},
    {"Error occurred while Uncompressing the file.", "", kStop, -2},
    {"Error occurred while Uncompressing the file.", "", kStop, -2},
};
// Here only a library that cannot be loaded returns -2; a missing export or a failed call returns
// -1.
const OperationFailures kComputeArchiveFingerprint = {
    {"Couldn't Find the dll File", "", kPlain, -2},
    {"Get Proc Failed:", "", kPlain, -1},
    {"Internal Error", "", kPlain, -1},
};
// These are the only rows with a non-empty caption, which carries an error number under the
// message.
const OperationFailures kVerifyArchiveFingerprintMain = {
    {"Couldn't find \"vaskorn10.dll file \"", "", kPlain, -2},
    {"Err occured during digesting file", "Error No1002", kPlain, -2},
    {"Internal Error:Couldn't digestFile", "Error No 1001", kPlain, -2},
};
const OperationFailures kVerifyArchiveFingerprintSelfDecryptor = {
    {"Couldn't Find the dll File", "", kPlain, -2},
    {"Get Proc Failed:", "", kPlain, -2},
    {"Internal Error", "", kPlain, -2},
};

}  // namespace

// Wrap and unwrap share one table. Key derivation, uncompressing and verifying pick a table by
// flavour, and any flavour other than the main program gets the self-decryptor table.
const OperationFailures& FailuresOf(Operation operation, BindingFlavour flavour) {
    const bool main = flavour == BindingFlavour::MainProgram;
    switch (operation) {
        case Operation::GenerateSessionKey: return kGenerateSessionKey;
        case Operation::DerivePassPhraseKeys:
            return main ? kDerivePassPhraseKeysMain : kDerivePassPhraseKeysSelfDecryptor;
        case Operation::WrapSessionKey:
        case Operation::UnwrapSessionKey: return kSessionKeyWrapping;
        case Operation::EncryptEntryFile: return kEncryptEntryFile;
        case Operation::CompressEntryFile: return kCompressEntryFile;
        case Operation::DecryptEntryFile: return kDecryptEntryFile;
        case Operation::UncompressEntryFile:
            return main ? kUncompressEntryFileMain : kUncompressEntryFileSelfDecryptor;
        case Operation::ComputeArchiveFingerprint: return kComputeArchiveFingerprint;
        case Operation::VerifyArchiveFingerprint:
            return main ? kVerifyArchiveFingerprintMain : kVerifyArchiveFingerprintSelfDecryptor;
    }
    // An operation value that no case names falls back to the compute-fingerprint table.
    return kComputeArchiveFingerprint;
}

int ReportFailure(UiHost& ui, Operation operation, BindingFlavour flavour, Outcome outcome,
                  const std::string& detail) {
    const OperationFailures& failures = FailuresOf(operation, flavour);
    // A call stopped by the person's cancel is no failure to tell them about.
    if (outcome == Outcome::Stopped) return failures.callFailed.result;
    // Any outcome other than NotLoaded or NoExport, CallFailed included, uses the call-failure
    // row.
    const Failure& failure = outcome == Outcome::NotLoaded  ? failures.notLoaded
                             : outcome == Outcome::NoExport ? failures.noExport
                                                            : failures.callFailed;
    // A non-empty detail goes on its own line under the table's message.
    const std::string text = detail.empty() ? std::string(failure.text) : std::string(failure.text) + "\n" + detail;
    ui.MessageBox(text, failure.caption, MsgButtons::Ok, failure.icon);
    return failure.result;
}

// Each thread has its own record, so a stage run on a worker thread leaves the caller's record
// alone and must copy its own before the thread ends.
LastCall& LastCallOnThisThread() {
    thread_local LastCall last;
    return last;
}

}  // namespace bindings
