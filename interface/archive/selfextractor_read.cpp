// The reading side of the archive class: the directory read from the end of the file
// and the entry copier. Every value read is checked against the file and the table
// before it is used.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "archive/entryname.h"
#include "archive/selfextractor.h"
#include "archive/selfextractor_io.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/openfile.h"

namespace {

constexpr uint64_t RECORD_FIXED_LENGTH = 16;
// The tail is read in windows of this size, from the end backwards: a directory of up to
// 256 entries lies wholly in the first one.
constexpr uint64_t TAIL_WINDOW = TRAILER_LENGTH + PORTABLE_ENTRY_COUNT * (RECORD_FIXED_LENGTH + MAX_NAME_LENGTH);

// Walks the file backwards from its end through a window of it; every step is checked
// against the file's start, and a step past the window's start reads the window before it.
class TailReader {
public:
    TailReader(FILE* file, uint64_t fileLength) : file_(file), fileLength_(fileLength) {}

    // The last min(file length, TAIL_WINDOW) bytes; false when they cannot be read.
    bool LoadEnd() { return Load(fileLength_); }
    // Steps `length` bytes further from the end; false when that passes the file's start
    // or the bytes cannot be read (ReadFailed()).
    bool Step(uint64_t length) {
        if (length > fileLength_ - distance_) return false;
        const uint64_t position = fileLength_ - distance_ - length;
        if (position < windowStart_ && !Load(fileLength_ - distance_)) return false;
        distance_ += length;
        return true;
    }
    bool StepLe32(uint32_t* value) {
        if (!Step(4)) return false;
        *value = archive_io::Le32At(Here());
        return true;
    }
    const uint8_t* Here() const { return window_.data() + (fileLength_ - distance_ - windowStart_); }
    uint64_t Distance() const { return distance_; }
    bool ReadFailed() const { return readFailed_; }

private:
    // The window ending at `end` (a record never spans more than one window).
    bool Load(uint64_t end) {
        const uint64_t start = end > TAIL_WINDOW ? end - TAIL_WINDOW : 0;
        window_.resize(end - start);
        if (!archive_io::SeekTo(file_, static_cast<int64_t>(start)) ||
            !archive_io::ReadExact(file_, window_.data(), window_.size())) {
            readFailed_ = true;
            return false;
        }
        windowStart_ = start;
        return true;
    }

    FILE* file_;
    const uint64_t fileLength_;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = UINT64_MAX;  // nothing loaded
    uint64_t distance_ = 0;
    bool readFailed_ = false;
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
    if (!file.Open(path, "rb", 0)) {  // read in whole windows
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
    TailReader reader(file.Get(), fileLength);
    if (!reader.LoadEnd() || !reader.Step(magicDistance)) {
        readError_ = ferror(file.Get()) ? errno : 0;
        trailerWasCorrupt_ = true;
        return ARCHIVE_FILE_ERROR;
    }
    if (std::memcmp(reader.Here(), ARCHIVE_MAGIC, MAGIC_LENGTH) != 0) return ARCHIVE_WRONG_MAGIC;
    if (!reader.Step(TRAILER_LENGTH - magicDistance)) {  // the magic is there, the rest of the trailer is not
        trailerWasCorrupt_ = true;
        return ARCHIVE_FILE_ERROR;
    }

    const uint8_t* trailer = reader.Here();  // the trailer, from the count to the end
    std::memcpy(storedFileFingerprint_, trailer + TRAILER_LENGTH - FINGERPRINT_LENGTH, FINGERPRINT_LENGTH);
    std::memcpy(wrappedSessionKey_, trailer + TRAILER_LENGTH - 58, WRAPPED_KEY_LENGTH);
    std::memcpy(passPhraseFingerprint_, trailer + TRAILER_LENGTH - 74, FINGERPRINT_LENGTH);
    const uint32_t count = Le32At(trailer);
    if (count == 0) return ARCHIVE_NO_ENTRIES;
    // Positions in an archive are stored values: a longer file cannot be one of ours. The
    // directory of `count` records must fit before the trailer: checked before the table
    // grows, so that a large count in a small file costs nothing.
    if (fileLength > MAX_STORED_VALUE || count > static_cast<uint32_t>(MOST_ENTRIES_IN_FILE) ||
        static_cast<uint64_t>(count) * SHORTEST_RECORD > fileLength - TRAILER_LENGTH)
        return ARCHIVE_FILE_ERROR;

    auto refuse = [this, &reader, &file] {
        ResetEntries();
        if (reader.ReadFailed()) readError_ = ferror(file.Get()) ? errno : 0;
        return ARCHIVE_FILE_ERROR;
    };
    // Records come last entry first; the table grows with the records actually read.
    std::vector<PayloadEntry> read;
    try {
        read.reserve(count < static_cast<uint32_t>(PORTABLE_ENTRY_COUNT) ? count : PORTABLE_ENTRY_COUNT);
        for (uint32_t left = count; left > 0; --left) {
            uint32_t flags = 0, nameLength = 0, storedSize = 0, dataOffset = 0;
            if (!reader.StepLe32(&flags) || !reader.StepLe32(&nameLength)) return refuse();
            if (nameLength == 0 || nameLength > MAX_NAME_LENGTH || !reader.Step(nameLength)) return refuse();
            PayloadEntry entry;
            entry.name.assign(reinterpret_cast<const char*>(reader.Here()), nameLength);
            if (!reader.StepLe32(&storedSize) || !reader.StepLe32(&dataOffset)) return refuse();
            entry.storedSize = storedSize;
            entry.dataOffset = dataOffset;
            entry.flags = flags;
            entry.recordPosition = static_cast<uint32_t>(fileLength - reader.Distance());
            read.push_back(std::move(entry));
        }
    } catch (const std::bad_alloc&) {
        return refuse();
    }
    std::reverse(read.begin(), read.end());

    // Entry data lies wholly before the directory.
    const uint64_t directoryStart = fileLength - reader.Distance();
    for (const PayloadEntry& entry : read) {
        if (static_cast<uint64_t>(entry.dataOffset) + entry.storedSize > directoryStart) return refuse();
    }
    entries_ = std::move(read);
    entryCount_ = static_cast<int>(count);
    directoryLength_ = static_cast<uint32_t>(reader.Distance());
    return ARCHIVE_SUCCESS;
}

int CPayloadArchive::CopyEntryData(FILE* archive, int index, const std::string& folder,
                                   const std::atomic<int>* stop) const {
    if (!archive || index < 0 || index >= entryCount_) return ARCHIVE_FILE_ERROR;
    const std::string& name = entries_[index].name;
    if (!IsSafeEntryName(name)) return ARCHIVE_UNSAFE_NAME;
    return CopyEntryData(archive, index, folder, WorkingFileName(SplitEntryName(name).fileName), stop);
}

namespace {

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

int CPayloadArchive::CopyEntryData(FILE* archive, int index, const std::string& folder,
                                   const std::string& workingName, const std::atomic<int>* stop) const {
    using namespace archive_io;
    if (!archive || index < 0 || index >= entryCount_) return ARCHIVE_FILE_ERROR;
    const PayloadEntry& entry = entries_[index];
    if (!IsSafeEntryName(entry.name)) return ARCHIVE_UNSAFE_NAME;
    if (!IsPlainFileName(workingName)) return ARCHIVE_FILE_ERROR;

    const int64_t archiveLength = StreamLength(archive);
    if (archiveLength < 0 ||
        static_cast<uint64_t>(entry.dataOffset) + entry.storedSize > static_cast<uint64_t>(archiveLength) ||
        !SeekTo(archive, entry.dataOffset))
        return ARCHIVE_FILE_ERROR;

    const std::string target = AppendBackslash(folder) + workingName;
    std::string partial;
    StdioFile out;
    // On failure errno stays that of the failed call (0 when the stored data ended early).
    auto fail = [&partial](int error) {
        if (!partial.empty()) plat::RemoveFile(partial.c_str());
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
    if (!out.Close() || !plat::ReplaceFile(partial, target)) return fail(errno);
    return ARCHIVE_SUCCESS;
}

int CPayloadArchive::CopyEntryToWorkFolder(FILE* archive, int index, const std::string& folder,
                                           const std::string& workingName, uint8_t lastBytes[4],
                                           const std::atomic<int>* stop) const {
    using namespace archive_io;
    if (!archive || index < 0 || index >= entryCount_) return ARCHIVE_FILE_ERROR;
    const PayloadEntry& entry = entries_[index];
    if (!IsSafeEntryName(entry.name)) return ARCHIVE_UNSAFE_NAME;
    if (!IsPlainFileName(workingName)) return ARCHIVE_FILE_ERROR;
    // ReadDirectory checked the entry against this file's length; a file cut since then
    // ends the copy early. Entries are mostly read in order: no seek when already there.
    if (CurrentPosition(archive) != static_cast<int64_t>(entry.dataOffset) && !SeekTo(archive, entry.dataOffset))
        return ARCHIVE_FILE_ERROR;

    const std::string target = AppendBackslash(folder) + workingName;
    // On failure errno stays that of the failed call (0 when the stored data ended early).
    auto fail = [&target](int error) {
        plat::RemoveFile(target.c_str());
        errno = error;
        return ARCHIVE_FILE_ERROR;
    };
    const int fd = CreateFreshFile(target);
    if (fd < 0) return ARCHIVE_FILE_ERROR;
    errno = 0;
    const bool copied = CopyBytesToDescriptor(archive, fd, entry.storedSize, stop, lastBytes);
    const int copyError = errno;
    const bool closed = plat::CloseFile(fd);
    if (!copied) return fail(copyError);
    if (!closed) return fail(errno);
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
