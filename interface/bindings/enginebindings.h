#pragma once
// The binding operations to the crypto engine and the compression component, written
// once for both programs. Each call loads its library (or takes the one a
// bindings::LibraryHold keeps loaded for a run), resolves one export, calls it and unloads
// it, on every path; failures are shown through the UiHost with fixed texts. A call of the
// bindings on a file stops within a buffer once their cancel flag is raised (StopCallsOn).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "platform/fileidentity.h"
#include "platform/hardening.h"

class UiHost;
class CDestinationFolder;

namespace bindings {
enum class Outcome;
}

enum class BindingFlavour { MainProgram, SelfDecryptor };

constexpr char ENGINE_LIBRARY[] = "vaskorn10.dll";
constexpr char COMPRESSION_LIBRARY[] = "Compression.dll";

// The key bytes, kept together in pages of their own that core files leave out.
struct EngineSecrets {
    uint8_t sessionKey[32];
    uint8_t keyMaterial[32];
    uint8_t computedPassPhraseFingerprint[16];
    uint8_t wrappedKeyToWrite[32];
    uint8_t wrappedKeyRead[32];
};

class CEngineBindings {
    std::unique_ptr<plat::SecretPages> secretPages_;  // first: the key fields below refer into it

public:
    // libraryFolder "" loads by bare file name (the running program's own folder);
    // otherwise the libraries are loaded from that folder by full path.
    CEngineBindings(UiHost& ui, BindingFlavour flavour, std::string libraryFolder = "");
    // A copy has pages of its own and the original's cancel flag. The second form, for a
    // worker thread, shows its messages through another host; when the original has no
    // cancel flag it takes that of the progress window the original's host shows now, so
    // the run's Cancel stops its calls.
    CEngineBindings(const CEngineBindings& other);
    CEngineBindings(const CEngineBindings& other, UiHost& ui);
    CEngineBindings& operator=(const CEngineBindings&) = delete;
    ~CEngineBindings();  // wipes every secret below

    using Key = uint8_t[32];
    using Digest = uint8_t[16];

    // ---- the pass phrase and the keys: kept in memory left out of core files ----
    // Copies into the reserved buffer (no copy of the secret is left elsewhere).
    void SetPassPhrase(const std::string& typed);
    // Empties the buffer and lets ask type into it; ask's answer.
    bool AskPassPhrase(const std::function<bool(std::string&)>& ask);
    const std::string& PassPhrase() const { return passPhrase; }
    const Key& SessionKey() const { return sessionKey; }
    const Key& KeyMaterial() const { return keyMaterial; }
    const Digest& PassPhraseFingerprint() const { return computedPassPhraseFingerprint; }
    const Key& WrappedKeyToWrite() const { return wrappedKeyToWrite; }
    const Key& WrappedKeyRead() const { return wrappedKeyRead; }
    void SetSessionKey(const uint8_t key[32]);
    void SetWrappedKeyRead(const uint8_t wrapped[32]);
    // The last ComputeArchiveFingerprint, and the fingerprint stored in the opened archive.
    const Digest& FileFingerprint() const { return computedFileFingerprint; }
    const Digest& StoredFileFingerprint() const { return storedFileFingerprint; }
    void SetStoredFileFingerprint(const uint8_t fingerprint[16]);
    void SetFileFingerprint(const uint8_t fingerprint[16]);

    // ---- folders and archives the calls work on ----
    const std::string& WorkFolder() const { return workFolder; }  // ends in the folder separator
    void SetWorkFolder(std::string folder) { workFolder = std::move(folder); }
    const std::string& DestinationFolder() const { return destinationFolder; }
    void SetDestinationFolder(std::string folder) { destinationFolder = std::move(folder); }
    // Selector 1 of ComputeArchiveFingerprint.
    const std::string& CreatedArchivePath() const { return createdArchivePath; }
    void SetCreatedArchivePath(std::string path) { createdArchivePath = std::move(path); }
    // Other selectors, and VerifyArchiveFingerprint (the self-decryptor sets its own file).
    const std::string& OpenedArchivePath() const { return openedArchivePath; }
    void SetOpenedArchivePath(std::string path) { openedArchivePath = std::move(path); }

    int GenerateSessionKey();
    int DerivePassPhraseKeys();
    int WrapSessionKey(int direction);
    int UnwrapSessionKey();
    int EncryptEntryFile(const std::string& path, uint32_t flags,
                         std::vector<std::string>& sourcePaths, int row);
    int CompressEntryFile(const std::string& path, std::vector<std::string>& sourcePaths, int row);
    // Both place their result below the destination folder without following a link (a
    // link met there is refused and named), from a file finished in the work folder.
    // 0 done; -1 kept (LastKept() says why: the person declined to overwrite, or a folder
    // has the file's name); -2 failed (shown, with the system's reason where a system call
    // failed); -3 (DecryptEntryFile) the entry's working file could not be opened or cut:
    // not shown, the pipeline reports it (LastFileError(), LastFilePath()).
    int DecryptEntryFile(const std::string& entryName, int code, bool intoWorkFolder,
                         bool askBeforeOverwrite);
    // The same for a working file the caller has just written, storedSize bytes ending in
    // lastBytes: its length field is taken from them, not read from the file again.
    int DecryptEntryFile(const std::string& entryName, int code, bool intoWorkFolder, bool askBeforeOverwrite,
                         uint32_t storedSize, const uint8_t lastBytes[4]);
    int UncompressEntryFile(const std::string& entryName, uint32_t flags, bool askBeforeOverwrite);
    // The two halves of an entry's extraction when its file is decoded apart from being
    // placed: the compressed working file uncompressed into the work folder (as
    // WorkingFileName of its file name; nothing asked), and the finished file of an
    // encrypted or compressed entry (decrypted or uncompressed into the work folder) placed
    // below the destination as DecryptEntryFile or UncompressEntryFile would: 0, -1 kept,
    // -2 failed (shown).
    int UncompressInWorkFolder(const std::string& entryName, uint32_t flags);
    int PlaceFinishedEntry(const std::string& entryName, uint32_t flags, bool askBeforeOverwrite);

    enum class Kept { None, Declined, FolderInTheWay };
    Kept LastKept() const { return lastKept_; }
    int LastFileError() const { return lastFileError_; }
    const std::string& LastFilePath() const { return lastFilePath_; }
    // The length of the entry file the last successful CompressEntryFile or EncryptEntryFile
    // made (what the archive stores for the row); -1 when not known.
    int64_t LastEntryFileLength() const { return lastEntryFileLength_; }
    // 0 done; -1 export missing or digest failed; -2 library not loaded.
    int ComputeArchiveFingerprint(int selector);
    // 0 passed; -1 too short or changed; -2 engine failure.
    int VerifyArchiveFingerprint();

    // ---- the read-back check before an original is destroyed ----
    // The original's digest (the engine's file fingerprint of its bytes) and its identity,
    // taken when it is archived. -1 when it cannot be read or changed while it was read.
    // Shows nothing.
    int DigestOriginal(const std::string& path, uint8_t digest[16], plat::FileIdentity* identity);
    // Reads entry entryIndex of the archive on disk, decodes it (decrypts under the session
    // key, uncompresses) in a private folder inside the work folder, and compares the
    // result's digest with digest. 0 same, 1 different, -1 it could not be read or decoded.
    // Shows nothing; leaves nothing behind.
    int EntryDecodesTo(const std::string& archivePath, int entryIndex, const uint8_t digest[16]);

    // Wipes the pass phrase, the session key and all key material (the archive is closed or
    // the run ends); the destructor does it too.
    void WipeSecrets();
    // Every library call of these bindings registers cancelFlag with the library, which
    // stops the call between buffers once the flag is nonzero and removes what the call
    // had written; the operation then fails (bindings::Outcome::Stopped). nullptr lets
    // calls run to their end. The flag must outlive the calls made while it is set.
    void StopCallsOn(const std::atomic<int>* cancelFlag) { cancelFlag_ = cancelFlag; }
    // The flag the calls stop on, for the loops of the operations that copy files.
    const std::atomic<int>* CallCancelFlag() const { return cancelFlag_; }

    std::string LibraryPath(const char* library) const;
    // "" when the libraries are loaded by bare name.
    const std::string& LibraryFolder() const { return libraryFolder_; }

private:
    // The pass phrase's buffer is reserved large enough for any typed pass phrase and left
    // out of core files; the key fields live in secret pages (left out of core files,
    // locked in memory where allowed).
    std::string passPhrase;
    uint8_t (&sessionKey)[32];
    uint8_t (&keyMaterial)[32];
    uint8_t (&computedPassPhraseFingerprint)[16];
    uint8_t (&wrappedKeyToWrite)[32];
    uint8_t (&wrappedKeyRead)[32];
    uint8_t computedFileFingerprint[16] = {};
    uint8_t storedFileFingerprint[16] = {};
    std::string workFolder;
    std::string destinationFolder;
    std::string createdArchivePath;
    std::string openedArchivePath;

    // The one way the operations call a library: bindings::CallExport with this object's
    // cancel flag. Declared here, it is the CallExport the member functions' calls find.
    template <typename Fn, typename... Args>
    bindings::Outcome CallExport(const std::string& libraryPath, const char* exportName, bool checkResult,
                                 Args... args) const;

    void ResetEntryFileReport();
    int UncompressBeside(const std::string& compressedName, std::string* finished);
    int PlaceInDestination(const CDestinationFolder& destination, int operation, const std::string& finished,
                           const std::string& plainName);

    UiHost& ui_;
    BindingFlavour flavour_;
    std::string libraryFolder_;
    const std::atomic<int>* cancelFlag_ = nullptr;
    Kept lastKept_ = Kept::None;
    int lastFileError_ = 0;
    std::string lastFilePath_;
    int64_t lastEntryFileLength_ = -1;
};

// For as long as it lives, the bindings' calls stop on cancelFlag (a run's progress window);
// the flag they had before comes back at its end.
class ScopedCallCancel {
public:
    ScopedCallCancel(CEngineBindings& engine, const std::atomic<int>& cancelFlag)
        : engine_(engine), previous_(engine.CallCancelFlag()) {
        engine_.StopCallsOn(&cancelFlag);
    }
    ~ScopedCallCancel() { engine_.StopCallsOn(previous_); }
    ScopedCallCancel(const ScopedCallCancel&) = delete;
    ScopedCallCancel& operator=(const ScopedCallCancel&) = delete;

private:
    CEngineBindings& engine_;
    const std::atomic<int>* previous_;
};

namespace bindings {
// Tells the next CompressEntryFile on this thread that the row is encrypted with flags
// right after: the engine then encrypts the component's output while it is written, and
// EncryptEntryFile takes that result. flags without an algorithm bit tell nothing.
void EncryptWhileCompressing(const CEngineBindings& engine, uint32_t flags);
// A row told so is compressed into a working file its thread keeps and rewrites row after
// row; this ends the calling thread's use of it (a run's rows are done: the next run makes
// its own). The work folder's clearing removes the file.
void ForgetCompressedScratch();
}  // namespace bindings
