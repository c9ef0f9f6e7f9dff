#include "operations/open.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "bindings/libraryhold.h"
#include "operations/pinnedarchive.h"
#include "platform/fileio.h"

namespace {

// Reads the whole file; the errno of the first read that fails, else 0.
int FirstReadError(const std::string& path) {
    const int fd = plat::OpenForReading(path);
    if (fd < 0) return errno;
    static thread_local char buffer[1 << 16];
    int error = 0;
    for (int64_t offset = 0;;) {
        const int64_t got = plat::ReadAt(fd, buffer, sizeof buffer, offset);
        if (got > 0) {
            offset += got;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        break;
    }
    plat::CloseFile(fd);
    return error;
}

// The opening of one archive, step by step; each step false after telling the callback.
class Opening {
public:
    Opening(const OpenRequest& request, CEngineBindings& engine, CPayloadArchive& archive, OpenCallback& callback,
            const std::string& readingPath)
        : request_(request), engine_(engine), archive_(archive), callback_(callback), reading_(readingPath) {}

    OperationResult result = OperationResult::Done;

    bool ReadTail() {
        callback_.Entering(OpenStep::Tail);
        const int file = plat::OpenForReading(reading_);
        if (file < 0) return Fail(OperationResult::Failed, FailureKind::ArchiveUnreadable, errno);
        const int64_t length = plat::RegularFileLength(file);
        if (length < static_cast<int64_t>(MAGIC_LENGTH + FINGERPRINT_LENGTH)) {
            plat::CloseFile(file);
            return Fail(OperationResult::BadArchive, FailureKind::NotAnArchive, 0);
        }
        char magic[MAGIC_LENGTH];
        uint8_t stored[FINGERPRINT_LENGTH];
        errno = 0;
        const bool read =
            plat::ReadAt(file, stored, FINGERPRINT_LENGTH, length - FINGERPRINT_LENGTH) == FINGERPRINT_LENGTH &&
            plat::ReadAt(file, magic, MAGIC_LENGTH, length - MAGIC_LENGTH - FINGERPRINT_LENGTH) == MAGIC_LENGTH;
        const int readError = errno;
        plat::CloseFile(file);
        if (!read) return Fail(OperationResult::Failed, FailureKind::ArchiveUnreadable, readError);
        engine_.SetStoredFileFingerprint(stored);
        if (std::memcmp(magic, ARCHIVE_MAGIC, MAGIC_LENGTH) != 0)
            return Fail(OperationResult::BadArchive, FailureKind::NotAnArchive, 0);
        return true;
    }

    // The engine digests the file on a thread of its own while the front-end waits; the
    // result is read only once the check has ended, whatever the front-end did meanwhile.
    bool CheckFingerprint() {
        callback_.Entering(OpenStep::Fingerprint);
        std::atomic<int> running{1};
        int verified = 0;
        std::thread check([&] {
            // The bindings digest the file at the name they are given: the one being read.
            const std::string name = engine_.OpenedArchivePath();
            engine_.SetOpenedArchivePath(reading_);
            verified = engine_.VerifyArchiveFingerprint();
            engine_.SetOpenedArchivePath(name);
            running.store(0);
        });
        callback_.WaitWhileChecking(running);
        check.join();
        if (verified == 0) return true;
        // The engine says only that it could not digest the file: a file that cannot be read
        // is not damaged.
        if (verified == -2) {
            if (const int error = FirstReadError(reading_))
                return Fail(OperationResult::Failed, FailureKind::ArchiveUnreadable, error);
            return Fail(OperationResult::Failed, FailureKind::LibraryUnusable, 0);
        }
        return Fail(OperationResult::BadArchive, FailureKind::ArchiveDamaged, 0);
    }

    bool ReadDirectory(OpenStep step) {
        callback_.Entering(step);
        if (archive_.ReadDirectory(reading_) == ARCHIVE_SUCCESS) return true;
        // A trailer that cannot be read is reported as the damage it is first.
        if (archive_.TrailerWasCorrupt())
            callback_.Failed({FailureKind::ArchiveDamaged, request_.archivePath, archive_.ReadError()});
        return Fail(OperationResult::BadArchive, FailureKind::ArchiveEmpty, 0);
    }

    bool AskPassPhrase() {
        callback_.Entering(OpenStep::PassPhrase);
        engine_.SetWrappedKeyRead(archive_.WrappedSessionKey());
        for (int attempt = 1; attempt <= request_.passPhraseAttempts; ++attempt) {
            if (!engine_.AskPassPhrase([this](std::string& typed) { return callback_.AskPassPhrase(typed); }))
                return Stop(OperationResult::Cancelled);
            switch (CheckPassPhrase(engine_, archive_)) {
                case PassPhraseCheck::Right: return true;
                case PassPhraseCheck::Cancelled: return Stop(OperationResult::Cancelled);
                case PassPhraseCheck::Wrong: callback_.WrongPassPhrase(attempt, request_.passPhraseAttempts); break;
            }
        }
        return Stop(OperationResult::WrongPassPhrase);
    }

    // Without the session key every extraction would produce noise.
    bool UnwrapSessionKey() {
        callback_.Entering(OpenStep::SessionKey);
        if (engine_.UnwrapSessionKey() == 0) return true;
        return Fail(OperationResult::Failed, FailureKind::LibraryUnusable, 0, engine_.LibraryPath(ENGINE_LIBRARY));
    }

    std::vector<ListedEntry> Entries() const {
        std::vector<ListedEntry> entries;
        for (int index = FirstUserEntry(request_.archivePath); index < archive_.GetEntryCount(); ++index) {
            const PayloadEntry entry = archive_.GetEntry(index);
            entries.push_back({index, entry.name, entry.flags, entry.storedSize});
        }
        return entries;
    }

private:
    bool Fail(OperationResult how, FailureKind kind, int error, const std::string& path = "") {
        callback_.Failed({kind, path.empty() ? request_.archivePath : path, error});
        return Stop(how);
    }
    bool Stop(OperationResult how) {
        result = how;
        return false;
    }

    const OpenRequest& request_;
    CEngineBindings& engine_;
    CPayloadArchive& archive_;
    OpenCallback& callback_;
    const std::string reading_;
};

}  // namespace

int FirstUserEntry(const std::string& archivePath) { return IsSelfDecryptingPath(archivePath) ? 2 : 0; }

PassPhraseCheck CheckPassPhrase(CEngineBindings& engine, const CPayloadArchive& archive) {
    // Keys that could not be derived are not compared: stale bytes from an earlier archive
    // could match.
    if (engine.DerivePassPhraseKeys() != 0) return PassPhraseCheck::Cancelled;
    return std::memcmp(engine.PassPhraseFingerprint(), archive.PassPhraseFingerprint(), FINGERPRINT_LENGTH) == 0
               ? PassPhraseCheck::Right
               : PassPhraseCheck::Wrong;
}

OpenOutcome OpenArchive(const OpenRequest& request, CEngineBindings& engine, CPayloadArchive& archive,
                        OpenCallback& callback) {
    OpenOutcome outcome;
    // The fingerprint, the keys and the unwrapping share one load of the engine.
    const bindings::LibraryHold hold(engine);
    callback.Entering(OpenStep::Pin);
    // Every read of the opening goes to the file at the name now, whatever is renamed over
    // the name meanwhile.
    const PinnedArchive pinned(request.archivePath);
    if (!pinned.Opened()) {
        callback.Failed({FailureKind::ArchiveUnreadable, request.archivePath, pinned.Error()});
        return outcome;
    }
    Opening opening(request, engine, archive, callback, pinned.Path());
    const bool opened = opening.ReadTail() && opening.CheckFingerprint() && opening.ReadDirectory(OpenStep::Directory) &&
                        (!request.askPassPhrase ||
                         (opening.AskPassPhrase() && opening.UnwrapSessionKey() &&
                          // Read again: the entries listed are those of the file as it is now.
                          opening.ReadDirectory(OpenStep::List)));
    outcome.result = opening.result;
    if (!opened) return outcome;
    outcome.identity = archive.ReadIdentity();
    outcome.entries = opening.Entries();
    return outcome;
}
