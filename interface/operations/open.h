#pragma once
// Opening an archive for reading: its tail, its file fingerprint (checked on a thread of its
// own while the front-end waits), its directory, the pass phrase and the session key, and
// the entries it holds. Verifying is the same without the pass phrase; listing is the
// entries an opening returns.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/selfextractor.h"
#include "bindings/enginebindings.h"
#include "operations/operationresult.h"
#include "platform/fileidentity.h"

// What a pass phrase offered for an archive came to (values kept from the dialogs' results).
enum class PassPhraseCheck : int { Right = 0, Wrong = -1, Cancelled = -2 };

// The steps of an opening, in order; a front-end that words a failure by where it happened
// follows them through OpenCallback::Entering.
enum class OpenStep { Pin, Tail, Fingerprint, Directory, PassPhrase, SessionKey, List };

// One entry as a front-end lists it.
struct ListedEntry {
    int index = 0;            // its position in the archive
    std::string name;         // as stored: folders separated by '\', encrypted names end in ".enc"
    uint32_t flags = 0;
    uint32_t storedSize = 0;
};

struct OpenRequest {
    std::string archivePath;
    bool askPassPhrase = true;  // false: the checks only (verify)
    int passPhraseAttempts = 3;
};

class OpenCallback : public OperationCallback {
public:
    virtual void Entering(OpenStep step) { (void)step; }
    // Called while the fingerprint check runs on its own thread (running is 1 until it ends);
    // the opening waits for the check's end whenever this returns.
    virtual void WaitWhileChecking(const std::atomic<int>& running) { (void)running; }
    // Puts the pass phrase the person offers into passPhrase; false when none is offered.
    virtual bool AskPassPhrase(std::string& passPhrase) {
        (void)passPhrase;
        return false;
    }
    // The pass phrase offered at attempt (from 1) of attempts did not match.
    virtual void WrongPassPhrase(int attempt, int attempts) {
        (void)attempt;
        (void)attempts;
    }
};

struct OpenOutcome {
    OperationResult result = OperationResult::Failed;
    std::vector<ListedEntry> entries;  // the person's files (a self-decryptor's libraries left out)
    plat::FileIdentity identity;       // the archive file as it was read
};

// Opens the archive at request.archivePath: every read goes to the file at that name when
// the opening began. Failures (each also told to the callback): ArchiveUnreadable (Failed);
// NotAnArchive, ArchiveDamaged, ArchiveEmpty (BadArchive); a wrong pass phrase at every
// attempt (WrongPassPhrase); no pass phrase offered (Cancelled); LibraryUnusable when the
// keys cannot be derived or unwrapped (the bindings show their own text; Failed).
// On Done, archive holds the directory and engine the session key of the archive.
[[nodiscard]] OpenOutcome OpenArchive(const OpenRequest& request, CEngineBindings& engine, CPayloadArchive& archive,
                                      OpenCallback& callback);

// Compares the pass phrase in engine with the archive's pass-phrase fingerprint.
[[nodiscard]] PassPhraseCheck CheckPassPhrase(CEngineBindings& engine, const CPayloadArchive& archive);

// The first entry that is one of the person's files: 2 in a self-decrypting executable.
int FirstUserEntry(const std::string& archivePath);
