// The reading side of the archive class: the directory read from the end of the file
// and the entry copier. Every value read is checked against the file and the table
// before it is used.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "archive/entryname.h"
#include "archive/selfextractor.h"
#include "archive/selfextractor_io.h"

namespace {

constexpr uint64_t RECORD_FIXED_LENGTH = 16;
// The most a valid directory and trailer can span: the whole of it is read at once.
constexpr uint64_t LONGEST_TAIL = TRAILER_LENGTH + MAX_ENTRIES * (RECORD_FIXED_LENGTH + MAX_NAME_LENGTH);

// Walks the tail backwards; every step is checked against the bytes available.
class TailReader {
public:
    TailReader(const std::vector<uint8_t>& tail, uint64_t distance) : tail_(tail), distance_(distance) {}

    // Steps `length` bytes further from the end; false when that passes the tail's start.
    bool Step(uint64_t length) {
        if (length > tail_.size() - distance_) return false;
        distance_ += length;
        return true;
    }
    bool StepLe32(uint32_t* value) {
        if (!Step(4)) return false;
        *value = archive_io::Le32At(Here());
        return true;
    }
    const uint8_t* Here() const { return tail_.data() + (tail_.size() - distance_); }
    uint64_t Distance() const { return distance_; }

private:
    const std::vector<uint8_t>& tail_;
    uint64_t distance_;
};

}  // namespace

int CPayloadArchive::ReadDirectory(const std::string& path) {
    using namespace archive_io;
    ResetEntries();
    ClearTrailerValues();
    trailerWasCorrupt_ = false;
    readIdentity_ = plat::FileIdentity();
    readError_ = 0;

    StdioFile file;
    if (!file.Open(path, "rb", 0)) {  // the tail is read in one piece
        readError_ = errno;
        return ARCHIVE_CANNOT_OPEN;
    }
    struct stat st;
    if (fstat(fileno(file.Get()), &st) != 0) {
        readError_ = errno;
        return ARCHIVE_CANNOT_OPEN;
    }
    if (!S_ISREG(st.st_mode)) {
        readError_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return ARCHIVE_CANNOT_OPEN;
    }
    readIdentity_ = plat::IdentityOfDescriptor(fileno(file.Get()));
    const int64_t length = st.st_size;
    const uint64_t magicDistance = MAGIC_LENGTH + FINGERPRINT_LENGTH;
    if (length < static_cast<int64_t>(magicDistance)) return ARCHIVE_WRONG_MAGIC;  // not an archive

    const uint64_t fileLength = static_cast<uint64_t>(length);
    std::vector<uint8_t> tail(fileLength < LONGEST_TAIL ? fileLength : LONGEST_TAIL);
    if (!SeekTo(file.Get(), length - static_cast<int64_t>(tail.size())) ||
        !ReadExact(file.Get(), tail.data(), tail.size())) {
        readError_ = ferror(file.Get()) ? errno : 0;
        trailerWasCorrupt_ = true;
        return ARCHIVE_FILE_ERROR;
    }
    const uint8_t* end = tail.data() + tail.size();
    if (std::memcmp(end - magicDistance, ARCHIVE_MAGIC, MAGIC_LENGTH) != 0) return ARCHIVE_WRONG_MAGIC;
    if (fileLength < TRAILER_LENGTH) {  // the magic is there, the rest of the trailer is not
        trailerWasCorrupt_ = true;
        return ARCHIVE_FILE_ERROR;
    }

    std::memcpy(storedFileFingerprint_, end - FINGERPRINT_LENGTH, FINGERPRINT_LENGTH);
    std::memcpy(wrappedSessionKey_, end - 58, WRAPPED_KEY_LENGTH);
    std::memcpy(passPhraseFingerprint_, end - 74, FINGERPRINT_LENGTH);
    const uint32_t count = Le32At(end - TRAILER_LENGTH);
    if (count == 0) return ARCHIVE_NO_ENTRIES;
    // Positions in an archive are stored values: a longer file cannot be one of ours.
    if (count > static_cast<uint32_t>(MAX_ENTRIES) || fileLength > MAX_STORED_VALUE)
        return ARCHIVE_FILE_ERROR;

    auto refuse = [this] {
        ResetEntries();
        return ARCHIVE_FILE_ERROR;
    };
    TailReader reader(tail, TRAILER_LENGTH);
    for (int index = static_cast<int>(count) - 1; index >= 0; --index) {
        uint32_t flags = 0, nameLength = 0, storedSize = 0, dataOffset = 0;
        if (!reader.StepLe32(&flags) || !reader.StepLe32(&nameLength)) return refuse();
        if (nameLength == 0 || nameLength > MAX_NAME_LENGTH || !reader.Step(nameLength)) return refuse();
        PayloadEntry& entry = entries_[index];
        entry.name.assign(reinterpret_cast<const char*>(reader.Here()), nameLength);
        if (!reader.StepLe32(&storedSize) || !reader.StepLe32(&dataOffset)) return refuse();
        entry.storedSize = storedSize;
        entry.dataOffset = dataOffset;
        entry.flags = flags;
        entry.recordPosition = static_cast<uint32_t>(fileLength - reader.Distance());
    }
    entryCount_ = static_cast<int>(count);

    // Entry data lies wholly before the directory.
    const uint64_t directoryStart = fileLength - reader.Distance();
    for (int index = 0; index < entryCount_; ++index) {
        const PayloadEntry& entry = entries_[index];
        if (static_cast<uint64_t>(entry.dataOffset) + entry.storedSize > directoryStart) return refuse();
    }
    directoryLength_ = static_cast<uint32_t>(reader.Distance());
    return ARCHIVE_SUCCESS;
}

int CPayloadArchive::CopyEntryData(FILE* archive, int index, const std::string& folder,
                                   const std::atomic<int>* stop) const {
    using namespace archive_io;
    if (!archive || index < 0 || index >= entryCount_) return ARCHIVE_FILE_ERROR;
    const PayloadEntry& entry = entries_[index];
    if (!IsSafeEntryName(entry.name)) return ARCHIVE_UNSAFE_NAME;

    const int64_t archiveLength = StreamLength(archive);
    if (archiveLength < 0 ||
        static_cast<uint64_t>(entry.dataOffset) + entry.storedSize > static_cast<uint64_t>(archiveLength) ||
        !SeekTo(archive, entry.dataOffset))
        return ARCHIVE_FILE_ERROR;

    const std::string target = AppendBackslash(folder) + WorkingFileName(SplitEntryName(entry.name).fileName);
    std::string partial;
    StdioFile out;
    // On failure errno stays that of the failed call (0 when the stored data ended early).
    auto fail = [&partial](int error) {
        if (!partial.empty()) unlink(partial.c_str());
        errno = error;
        return ARCHIVE_FILE_ERROR;
    };
    if (!out.AdoptDescriptor(CreateFileBeside(target, 0666, &partial), "wb")) return fail(errno);
    errno = 0;
    const bool copied = CopyBytes(archive, out.Get(), entry.storedSize, stop);
    const int copyError = errno;
    if (!copied) {
        out.Close();
        return fail(copyError);
    }
    if (!out.Close() || rename(partial.c_str(), target.c_str()) != 0) return fail(errno);
    return ARCHIVE_SUCCESS;
}

int CPayloadArchive::ExtractEntry(int index, const std::string& archivePath, const std::string& folder) {
    const std::string destination = AppendBackslash(folder);
    const int read = ReadDirectory(archivePath);
    if (read != ARCHIVE_SUCCESS) return read;
    archive_io::StdioFile archive;
    if (!archive.Open(archivePath, "rb")) return ARCHIVE_SOURCE_OPEN_FAILED;
    return CopyEntryData(archive.Get(), index, destination);
}
