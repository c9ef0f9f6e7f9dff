/*
 * Implements the simpler members of CPayloadArchive: emptying its entry table and trailer values,
 * adding entries by path, and reading entries back by index. Both AddEntry forms build an entry
 * name and pass it to AddEntryNamed, which measures the file through a read descriptor, closes it,
 * and leaves the recording to AddEntryOfLength.
 */
#include "archive/selfextractor.h"

#include <cstring>
#include <utility>

#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/text.h"

CPayloadArchive::CPayloadArchive() = default;

CPayloadArchive::~CPayloadArchive() = default;

void CPayloadArchive::ResetEntries() {
    // Swapping with an empty vector releases the capacity too, which clear() would keep.
    std::vector<PayloadEntry>().swap(entries_);  // a large table's memory goes back too
    entryCount_ = 0;
    directoryLength_ = 0;
}

void CPayloadArchive::ClearTrailerValues() {
    std::memset(wrappedSessionKey_, 0, sizeof wrappedSessionKey_);
    std::memset(storedFileFingerprint_, 0, sizeof storedFileFingerprint_);
    std::memset(passPhraseFingerprint_, 0, sizeof passPhraseFingerprint_);
}

bool CPayloadArchive::AddEntry(const std::string& path, uint32_t flags) {
    return AddEntry(path, std::string(), flags);
}

bool CPayloadArchive::AddEntry(const std::string& path, const std::string& folderPart,
                               uint32_t flags) {
    // For example "\docs\" and "/x/a.txt" give the entry name "\docs\a.txt".
    return AddEntryNamed(path, folderPart + plat::FileNameOf(path), flags);
}

bool CPayloadArchive::AddEntryNamed(const std::string& path, const std::string& entryName, uint32_t flags) {
    // A full table is refused before the file is opened.
    if (entryCount_ >= MOST_ENTRIES_IN_FILE) return false;
    const int fd = plat::OpenForReading(path);
    if (fd < 0) return false;
    const int64_t size = plat::RegularFileLength(fd);
    plat::CloseFile(fd);
    return AddEntryOfLength(path, entryName, flags, size);
}

int CPayloadArchive::GetEntryCount() const { return entryCount_; }

PayloadEntry CPayloadArchive::GetEntry(int index) const {
    // An index out of range yields a default-constructed entry instead of failing.
    if (index < 0 || index >= entryCount_) return PayloadEntry();
    return entries_[index];
}

bool CPayloadArchive::TrailerWasCorrupt() const { return trailerWasCorrupt_; }

std::string CPayloadArchive::AppendBackslash(const std::string& path) {
    if (path.empty()) return path;
    return plat::WithTrailingSeparator(path);
}

bool IsSelfDecryptingPath(const std::string& path) { return plat::EndsWith(path, "exe"); }
