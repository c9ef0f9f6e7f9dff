#pragma once
// Private to the binding operations: the per-operation failure messages and results,
// and the one load-resolve-call-unload sequence every operation goes through.
#include <errno.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "bindings/enginebindings.h"
#include "bindings/libraryhold.h"
#include "port/uihost.h"

namespace bindings {

enum class Operation {
    GenerateSessionKey,
    DerivePassPhraseKeys,
    WrapSessionKey,
    UnwrapSessionKey,
    EncryptEntryFile,
    CompressEntryFile,
    DecryptEntryFile,
    UncompressEntryFile,
    ComputeArchiveFingerprint,
    VerifyArchiveFingerprint,
};

// Stopped: the call gave up because its cancel flag was raised. The run is being
// cancelled: this is no failure to tell the person about.
enum class Outcome { Done, NotLoaded, NoExport, CallFailed, Stopped };

struct Failure {
    const char* text;
    const char* caption;  // "" for the program's own title
    MsgIcon icon;
    int result;
};

struct OperationFailures {
    Failure notLoaded;
    Failure noExport;
    Failure callFailed;
};

const OperationFailures& FailuresOf(Operation operation, BindingFlavour flavour);

// Shows the message of a failed outcome and returns the operation's result for it. A
// detail ("path: reason") goes on a line of its own after the fixed text.
int ReportFailure(UiHost& ui, Operation operation, BindingFlavour flavour, Outcome outcome,
                  const std::string& detail = std::string());

// What the last export called on this thread returned, and errno right after it (the
// library's reason for an I/O failure), taken before the library is unloaded.
struct LastCall {
    int returned = 0;
    int error = 0;
};
LastCall& LastCallOnThisThread();

// For as long as it lives, the library's calls on this thread stop once *cancelFlag is
// nonzero (through the library's SetCancelFlag export; a library without it, or a null
// flag, registers nothing).
class CancelRegistration {
public:
    CancelRegistration(const LibraryForCall& library, const std::atomic<int>* cancelFlag);
    ~CancelRegistration();
    CancelRegistration(const CancelRegistration&) = delete;
    CancelRegistration& operator=(const CancelRegistration&) = delete;
    bool Raised() const { return cancelFlag_ && cancelFlag_->load() != 0; }

private:
    using SetCancelFlagFn = int(const int* flag);
    SetCancelFlagFn* set_ = nullptr;
    const std::atomic<int>* cancelFlag_;
};

// Loads the library, resolves exportName, calls it with args and unloads it on every
// path; while a LibraryHold names the library, its held handle is used and stays loaded.
// With checkResult a nonzero return of the export is CallFailed, or Stopped when
// cancelFlag (registered with the library for the call) was raised by then.
template <typename Fn, typename... Args>
Outcome CallExportStoppable(const std::atomic<int>* cancelFlag, const std::string& libraryPath,
                            const char* exportName, bool checkResult, Args... args) {
    const LibraryForCall library(libraryPath);
    if (!library.Loaded()) return Outcome::NotLoaded;
    Fn* function = library.Export<Fn*>(exportName);
    if (!function) return Outcome::NoExport;
    const CancelRegistration registration(library, cancelFlag);
    errno = 0;
    const int returned = function(args...);
    LastCallOnThisThread() = LastCall{returned, errno};
    if (!checkResult || returned == 0) return Outcome::Done;
    return registration.Raised() ? Outcome::Stopped : Outcome::CallFailed;
}

// CallExportStoppable without a cancel flag: the call runs to its end.
template <typename Fn, typename... Args>
Outcome CallExport(const std::string& libraryPath, const char* exportName, bool checkResult,
                   Args... args) {
    return CallExportStoppable<Fn>(nullptr, libraryPath, exportName, checkResult, args...);
}

// Zeroes memory in a way the compiler may not drop.
void SecureZero(void* data, size_t size);

// Export signatures of the crypto engine and the compression component.
using DesCryptoFn = int(const char* in, const char* out, const unsigned char* key32, int code);
using DigestFileFn = int(const char* path, unsigned char* out16);
using DigestFileWithLenFn = int(const char* path, unsigned int length, unsigned char* out16);
using DigestPwdFn = int(const char* passPhrase, unsigned char* keyMaterial32, unsigned char* fingerprint16);
using GenerateRandomFn = int(unsigned char* out32);
using EncryptKeyFn = int(const unsigned char* keyMaterial32, const unsigned char* in32,
                         unsigned char* out32, int direction);
using CompressFn = int(const char* path, const char* destinationFolder, int reserved);
using CompressIntoFn = int(const char* path, const char* outputPath, long long* outputLength);

}  // namespace bindings

template <typename Fn, typename... Args>
bindings::Outcome CEngineBindings::CallExport(const std::string& libraryPath, const char* exportName,
                                              bool checkResult, Args... args) const {
    return bindings::CallExportStoppable<Fn>(cancelFlag_, libraryPath, exportName, checkResult, args...);
}
