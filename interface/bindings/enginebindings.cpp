// Construction, the secrets, and the four session-key operations.
#include "bindings/enginebindings.h"

#include <cstring>

#include "bindings/enginebindings_calls.h"
#include "platform/paths.h"
#include "port/progressmodel.h"

using bindings::CallExport;
using bindings::Operation;
using bindings::Outcome;

namespace bindings {

// Stores go through a volatile pointer so the compiler cannot drop them as dead writes to memory
// that is about to be freed or reused.
void SecureZero(void* data, size_t size) {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}

// The libraries read the flag as a plain int with atomic loads.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "an atomic int must be laid out as an int");

// Registration happens only when a flag is given and SetCancelFlag resolves. The int cast depends
// on the static_assert above guaranteeing an atomic int has an int's layout.
CancelRegistration::CancelRegistration(const LibraryForCall& library, const std::atomic<int>* cancelFlag)
    : cancelFlag_(cancelFlag) {
    if (!cancelFlag_) return;
    set_ = library.Export<SetCancelFlagFn*>("SetCancelFlag");
    if (set_) set_(reinterpret_cast<const int*>(cancelFlag_));
}

// Clears the library's pointer so it never reads a flag after this registration ends.
CancelRegistration::~CancelRegistration() {
    if (set_) set_(nullptr);
}

}  // namespace bindings

namespace {

// Pass phrases up to this length stay in the buffer first marked as left out of core dumps; a
// longer one reallocates and is marked again in AskPassPhrase.
constexpr size_t kReservedPassPhrase = 1024;

// The key member references all point into this one struct, which lives in the secret pages.
EngineSecrets& SecretsIn(const std::unique_ptr<plat::SecretPages>& pages) {
    return *static_cast<EngineSecrets*>(pages->Data());
}

}  // namespace

// secretPages_ must be built before the reference members bind into it, which its declaration
// order ensures. The +1 covers the terminating null the string keeps after its capacity.
CEngineBindings::CEngineBindings(UiHost& ui, BindingFlavour flavour, std::string libraryFolder)
    : secretPages_(std::make_unique<plat::SecretPages>(sizeof(EngineSecrets))),
      sessionKey(SecretsIn(secretPages_).sessionKey),
      keyMaterial(SecretsIn(secretPages_).keyMaterial),
      computedPassPhraseFingerprint(SecretsIn(secretPages_).computedPassPhraseFingerprint),
      wrappedKeyToWrite(SecretsIn(secretPages_).wrappedKeyToWrite),
      wrappedKeyRead(SecretsIn(secretPages_).wrappedKeyRead),
      ui_(ui),
      flavour_(flavour),
      libraryFolder_(std::move(libraryFolder)) {
    passPhrase.reserve(kReservedPassPhrase);
    plat::KeepOutOfCoreDumps(passPhrase.data(), passPhrase.capacity() + 1);
}

// Delegates to the two-argument form, then restores the original's flag exactly, including
// nullptr, undoing that form's fallback to the progress window's flag.
CEngineBindings::CEngineBindings(const CEngineBindings& other) : CEngineBindings(other, other.ui_) {
    cancelFlag_ = other.cancelFlag_;
}

// The new object gets fresh secret pages, and the key bytes are copied in by one struct
// assignment. The pass phrase is assigned into the reserved buffer rather than copy-constructed,
// so it stays in memory kept out of core dumps.
CEngineBindings::CEngineBindings(const CEngineBindings& other, UiHost& ui)
    : CEngineBindings(ui, other.flavour_, other.libraryFolder_) {
    cancelFlag_ = other.cancelFlag_ ? other.cancelFlag_ : CProgressModel::ShownCancelFlag(other.ui_);
    passPhrase.assign(other.passPhrase.begin(), other.passPhrase.end());
    SecretsIn(secretPages_) = SecretsIn(other.secretPages_);
    std::memcpy(computedFileFingerprint, other.computedFileFingerprint, sizeof computedFileFingerprint);
    std::memcpy(storedFileFingerprint, other.storedFileFingerprint, sizeof storedFileFingerprint);
    workFolder = other.workFolder;
    destinationFolder = other.destinationFolder;
    createdArchivePath = other.createdArchivePath;
    openedArchivePath = other.openedArchivePath;
}

CEngineBindings::~CEngineBindings() { WipeSecrets(); }

// Resizing to capacity first means bytes left past the current length by an earlier, longer pass
// phrase are zeroed too.
void CEngineBindings::WipeSecrets() {
    // Overwrite the whole buffer the pass phrase may have used, not only its current length.
    passPhrase.resize(passPhrase.capacity());
    bindings::SecureZero(passPhrase.data(), passPhrase.size());
    passPhrase.clear();
    bindings::SecureZero(sessionKey, sizeof sessionKey);
    bindings::SecureZero(keyMaterial, sizeof keyMaterial);
    bindings::SecureZero(computedPassPhraseFingerprint, sizeof computedPassPhraseFingerprint);
    bindings::SecureZero(wrappedKeyToWrite, sizeof wrappedKeyToWrite);
    bindings::SecureZero(wrappedKeyRead, sizeof wrappedKeyRead);
}

// The lambda writes straight into the reserved buffer, so no temporary copy of the secret is made
// here.
void CEngineBindings::SetPassPhrase(const std::string& typed) {
    AskPassPhrase([&typed](std::string& buffer) {
        buffer.assign(typed.begin(), typed.end());
        return true;
    });
}

// The whole reserved buffer is zeroed before ask runs, so a shorter new pass phrase cannot leave
// the tail of an older one behind it.
bool CEngineBindings::AskPassPhrase(const std::function<bool(std::string&)>& ask) {
    const size_t reserved = passPhrase.capacity();
    passPhrase.resize(reserved);
    bindings::SecureZero(passPhrase.data(), passPhrase.size());
    passPhrase.clear();
    const bool answered = ask(passPhrase);
    // A pass phrase longer than the reserve moved to a new buffer: keep that one out too.
    if (passPhrase.capacity() != reserved) plat::KeepOutOfCoreDumps(passPhrase.data(), passPhrase.capacity() + 1);
    return answered;
}

void CEngineBindings::SetSessionKey(const uint8_t key[32]) { std::memcpy(sessionKey, key, sizeof sessionKey); }

void CEngineBindings::SetWrappedKeyRead(const uint8_t wrapped[32]) {
    std::memcpy(wrappedKeyRead, wrapped, sizeof wrappedKeyRead);
}

void CEngineBindings::SetFileFingerprint(const uint8_t fingerprint[16]) {
    std::memcpy(computedFileFingerprint, fingerprint, sizeof computedFileFingerprint);
}

void CEngineBindings::SetStoredFileFingerprint(const uint8_t fingerprint[16]) {
    std::memcpy(storedFileFingerprint, fingerprint, sizeof storedFileFingerprint);
}

// For example, an empty folder gives "vaskorn10.dll"; a folder "C:\lib" gives that folder with its
// separator, then the name.
std::string CEngineBindings::LibraryPath(const char* library) const {
    if (libraryFolder_.empty()) return library;
    return plat::WithTrailingSeparator(libraryFolder_) + library;
}

// Each session-key operation returns 0 on Done; otherwise it returns whatever ReportFailure gives
// after showing the failure.
int CEngineBindings::GenerateSessionKey() {
    const Outcome outcome = CallExport<bindings::GenerateRandomFn>(
        LibraryPath(ENGINE_LIBRARY), "GenerateRandom", false, sessionKey);
    if (outcome != Outcome::Done)
        return bindings::ReportFailure(ui_, Operation::GenerateSessionKey, flavour_, outcome);
    return 0;
}

int CEngineBindings::DerivePassPhraseKeys() {
    const Outcome outcome = CallExport<bindings::DigestPwdFn>(
        LibraryPath(ENGINE_LIBRARY), "digestPWD", false, passPhrase.c_str(), keyMaterial,
        computedPassPhraseFingerprint);
    if (outcome != Outcome::Done)
        return bindings::ReportFailure(ui_, Operation::DerivePassPhraseKeys, flavour_, outcome);
    return 0;
}

// direction is passed to EncryptKey unchanged; the key material and session key are inputs and
// wrappedKeyToWrite receives the result.
int CEngineBindings::WrapSessionKey(int direction) {
    const Outcome outcome = CallExport<bindings::EncryptKeyFn>(
        LibraryPath(ENGINE_LIBRARY), "EncryptKey", false, static_cast<const uint8_t*>(keyMaterial),
        static_cast<const uint8_t*>(sessionKey), wrappedKeyToWrite, direction);
    if (outcome != Outcome::Done)
        return bindings::ReportFailure(ui_, Operation::WrapSessionKey, flavour_, outcome);
    return 0;
}

// Same export as WrapSessionKey but with direction 0, taking wrappedKeyRead as input and writing
// the result into sessionKey.
int CEngineBindings::UnwrapSessionKey() {
    const Outcome outcome = CallExport<bindings::EncryptKeyFn>(
        LibraryPath(ENGINE_LIBRARY), "EncryptKey", false, static_cast<const uint8_t*>(keyMaterial),
        static_cast<const uint8_t*>(wrappedKeyRead), sessionKey, 0);
    if (outcome != Outcome::Done)
        return bindings::ReportFailure(ui_, Operation::UnwrapSessionKey, flavour_, outcome);
    return 0;
}
