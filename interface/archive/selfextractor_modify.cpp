// Removing entries from an archive and appending new ones. Both write the changed archive
// to a new file beside the old one, which stays untouched; the caller appends the file
// fingerprint and renames the new file into place.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/paths.h"
#include "platform/fileio.h"
#include "archive/archivelock.h"
#include "archive/selfextractor.h"
#include "archive/selfextractor_io.h"
#include "archive/temporaryarchive.h"

namespace {

constexpr int SPECIAL_ENTRIES = 2;

// The archive being rewritten, open for reading, and the new file beside it, written
// through its descriptor. The new file is removed unless Finish succeeds.
class Rewrite {
public:
    explicit Rewrite(CTemporaryArchive& into) : into_(into) {}
    ~Rewrite() {
        if (!finished_) {
            out_.Close();
            into_.Discard();
        }
    }

    bool Begin(const std::string& path) {
        if (!in_.Open(path, "rb")) return false;
        struct stat st;
        if (fstat(fileno(in_.Get()), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        mode_ = static_cast<unsigned>(st.st_mode) & 07777;
        // Beside the archive a symbolic link names, so the rename replaces the archive
        // and leaves the link as it is.
        if (!into_.Create(ResolveArchiveTarget(path))) return false;
        return out_.AdoptDescriptor(plat::DuplicateDescriptor(into_.Descriptor()), "wb");
    }

    FILE* In() const { return in_.Get(); }
    FILE* Out() const { return out_.Get(); }

    // Bytes [from, to) of the old archive, appended to the new one.
    bool CopyRange(uint64_t from, uint64_t to) {
        if (to < from || !archive_io::SeekTo(in_.Get(), static_cast<int64_t>(from))) return false;
        return archive_io::CopyBytes(in_.Get(), out_.Get(), to - from);
    }

    // Flushes the new file to disk with the old file's permissions.
    bool Finish() {
        if (fflush(out_.Get()) != 0 || !plat::SetModeOf(into_.Descriptor(), mode_) || !plat::SyncFile(into_.Descriptor()))
            return false;
        if (!out_.Close()) return false;
        finished_ = true;
        return true;
    }

private:
    CTemporaryArchive& into_;
    archive_io::StdioFile in_;
    archive_io::StdioFile out_;
    mode_t mode_ = 0600;
    bool finished_ = false;
};

// Entry data back to back in index order, ending where the directory begins: the layout
// every writer of the format produces. Anything else is not rewritten.
bool DataIsContiguous(const PayloadEntry* entries, int count) {
    if (count == 0) return false;
    uint64_t end = entries[0].dataOffset;
    for (int i = 0; i < count; ++i) {
        if (entries[i].dataOffset != end) return false;
        end += entries[i].storedSize;
    }
    return end == entries[0].recordPosition;
}

// Record positions and the directory length of a table laid out from its first offset.
void PlaceDirectory(PayloadEntry* entries, int count, uint32_t* directoryLength) {
    uint64_t position = count > 0 ? static_cast<uint64_t>(entries[count - 1].dataOffset) +
                                        entries[count - 1].storedSize
                                  : 0;
    const uint64_t directoryStart = position;
    for (int i = 0; i < count; ++i) {
        entries[i].recordPosition = static_cast<uint32_t>(position);
        position += 16 + entries[i].name.size();
    }
    *directoryLength = static_cast<uint32_t>(position - directoryStart + TRAILER_LENGTH);
}

}  // namespace

bool CPayloadArchive::RemoveEntries(const std::string& path, const int positions[], int count,
                                    std::string* newArchivePath) {
    if (!newArchivePath) return false;
    CTemporaryArchive into;
    if (!RemoveEntries(path, positions, count, into)) return false;
    *newArchivePath = into.Keep();
    return true;
}

bool CPayloadArchive::RemoveEntries(const std::string& path, const int positions[], int count,
                                    CTemporaryArchive& into) {
    StartWriting();
    if (count > 0 && !positions) return false;
    if (ReadDirectory(path) != ARCHIVE_SUCCESS) {
        Failed(0, readError_, path);
        return false;
    }
    if (!DataIsContiguous(entries_.data(), entryCount_)) return false;

    // Row positions to entry indexes, ascending, each once.
    const int first = IsSelfDecryptingPath(path) ? SPECIAL_ENTRIES : 0;
    std::vector<int> removed(positions, positions + count);
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    for (int& index : removed) {
        index += first;
        if (index < first || index >= entryCount_) return false;
    }
    if (removed.empty() || static_cast<int>(removed.size()) == entryCount_) return false;

    Rewrite rewrite(into);
    if (!rewrite.Begin(path)) {
        Failed(0, errno, path);
        return false;
    }
    // A failed copy names the file whose read or write failed.
    auto copyFailed = [&] {
        Failed(0, errno, ferror(rewrite.In()) ? path : into.Path());
        return false;
    };
    // Everything before the first entry's data: the stub of a self-decrypting executable.
    if (!rewrite.CopyRange(0, entries_[0].dataOffset)) return copyFailed();

    std::vector<PayloadEntry> kept;
    uint64_t offset = entries_[0].dataOffset;
    for (int index = 0; index < entryCount_; ++index) {
        if (std::binary_search(removed.begin(), removed.end(), index)) continue;
        PayloadEntry entry = entries_[index];
        const uint64_t from = entry.dataOffset;
        if (!rewrite.CopyRange(from, from + entry.storedSize)) return copyFailed();
        entry.dataOffset = static_cast<uint32_t>(offset);  // the new file is shorter than the old
        entry.sourcePath.clear();
        offset += entry.storedSize;
        kept.push_back(entry);
    }
    const int keptCount = static_cast<int>(kept.size());
    if (!archive_io::WriteDirectoryAndTrailer(rewrite.Out(), kept.data(), keptCount, passPhraseFingerprint_,
                                  wrappedSessionKey_) ||
        !rewrite.Finish()) {
        Failed(0, errno, into.Path());
        return false;
    }

    ResetEntries();
    entries_ = std::move(kept);
    entryCount_ = keptCount;
    PlaceDirectory(entries_.data(), entryCount_, &directoryLength_);
    return true;
}

int CPayloadArchive::AppendEntries(const std::string& path, const std::vector<std::string>& workingPaths,
                                   const std::vector<std::string>& entryNames, const uint32_t flags[],
                                   std::string* newArchivePath) {
    if (!newArchivePath) return ARCHIVE_FILE_ERROR;
    CTemporaryArchive into;
    const int result = AppendEntries(path, workingPaths, entryNames, flags, into);
    if (result == 0) *newArchivePath = into.Keep();
    return result;
}

int CPayloadArchive::AppendEntries(const std::string& path, const std::vector<std::string>& workingPaths,
                                   const std::vector<std::string>& entryNames, const uint32_t flags[],
                                   CTemporaryArchive& into) {
    StartWriting();
    const int added = static_cast<int>(workingPaths.size());
    if (entryNames.size() != workingPaths.size() || (added > 0 && !flags))
        return ARCHIVE_FILE_ERROR;
    if (ReadDirectory(path) != ARCHIVE_SUCCESS) return Failed(ARCHIVE_FILE_ERROR, readError_, path);
    if (!DataIsContiguous(entries_.data(), entryCount_)) return ARCHIVE_FILE_ERROR;
    const int oldCount = entryCount_;
    if (added > MOST_ENTRIES_IN_FILE - oldCount) return ARCHIVE_FILE_ERROR;

    auto fail = [this] {
        ResetEntries();
        return ARCHIVE_FILE_ERROR;
    };
    Rewrite rewrite(into);
    if (!rewrite.Begin(path)) return Failed(fail(), errno, path);

    // The new entries, measured before anything is written.
    entries_.resize(static_cast<size_t>(oldCount) + static_cast<size_t>(added));
    const uint64_t oldDataEnd = static_cast<uint64_t>(entries_[oldCount - 1].dataOffset) +
                                entries_[oldCount - 1].storedSize;
    for (int i = 0; i < added; ++i) {
        struct stat st;
        if (stat(workingPaths[i].c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail();
        PayloadEntry& entry = entries_[oldCount + i];
        entry = PayloadEntry();
        entry.name = entryNames[i];
        entry.sourcePath = workingPaths[i];
        const uint64_t length = static_cast<uint64_t>(st.st_size);
        entry.storedSize = length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
        entry.flags = flags[i];
    }
    entryCount_ = oldCount + added;
    // Every size, offset and the finished length must stay below 2^31: checked before any
    // byte is written. The table stays as filled, so GetEntry(RefusedEntry()) names the file.
    if (!LayoutFits(entries_[0].dataOffset)) return ARCHIVE_FILE_ERROR;

    if (!rewrite.CopyRange(0, oldDataEnd)) return Failed(fail(), errno, ferror(rewrite.In()) ? path : into.Path());
    uint64_t offset = oldDataEnd;
    for (int i = 0; i < added; ++i) {
        PayloadEntry& entry = entries_[oldCount + i];
        entry.dataOffset = static_cast<uint32_t>(offset);
        // A file that changed since it was measured is not stored in part.
        archive_io::StdioFile source;
        // The error and the file it names are taken before fail() empties the table.
        auto failOn = [&](const std::string& failedPath) {
            const int error = errno;
            const std::string named = failedPath;
            return Failed(fail(), error, named);
        };
        if (!source.Open(entry.sourcePath, "rb")) return failOn(entry.sourcePath);
        if (archive_io::StreamLength(source.Get()) != static_cast<int64_t>(entry.storedSize) ||
            !archive_io::CopyBytes(source.Get(), rewrite.Out(), entry.storedSize))
            return failOn(ferror(source.Get()) ? entry.sourcePath : into.Path());
        offset += entry.storedSize;
    }
    if (!archive_io::WriteDirectoryAndTrailer(rewrite.Out(), entries_.data(), entryCount_, passPhraseFingerprint_,
                                  wrappedSessionKey_) ||
        !rewrite.Finish())
        return Failed(fail(), errno, into.Path());
    PlaceDirectory(entries_.data(), entryCount_, &directoryLength_);
    return 0;
}
