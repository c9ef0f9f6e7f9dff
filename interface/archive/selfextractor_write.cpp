// The writing side of the archive class: entry data, directory and trailer.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/fileio.h"
#include "platform/files.h"
#include "archive/selfextractor.h"
#include "archive/selfextractor_io.h"
#include "archive/shellfileop.h"
#include "archive/temporaryarchive.h"

namespace {

// Entry count, pass-phrase fingerprint, wrapped session key and magic; the file
// fingerprint the caller appends afterwards.
constexpr uint64_t TAIL_AFTER_DIRECTORY = 4 + FINGERPRINT_LENGTH + WRAPPED_KEY_LENGTH + MAGIC_LENGTH;
constexpr uint64_t RECORD_FIXED_LENGTH = 16;

// A stream on a copy of the descriptor: closing it leaves the caller's descriptor open.
bool OpenOnDescriptor(archive_io::StdioFile& file, int fd, const char* mode) {
    return fd >= 0 && file.AdoptDescriptor(plat::DuplicateDescriptor(fd), mode);
}

}  // namespace

// Only records the entry; no file is read here. The data offset is filled in later by
// WriteArchive. False when the entry limit is reached or the length is negative, and then nothing
// is added.
bool CPayloadArchive::AddEntryOfLength(const std::string& path, const std::string& entryName, uint32_t flags,
                                       int64_t length) {
    if (entryCount_ >= MOST_ENTRIES_IN_FILE || length < 0) return false;
    PayloadEntry entry;
    entry.flags = flags;
    const uint64_t size = static_cast<uint64_t>(length);
    // A length above UINT32_MAX is clamped to UINT32_MAX. LayoutFits then refuses that entry as
    // EntryTooLarge whenever the clamped value exceeds MAX_STORED_VALUE.
    entry.storedSize = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    entry.sourcePath = path;
    entry.name = entryName;
    entries_.push_back(std::move(entry));
    ++entryCount_;
    return true;
}

// Every public write entry point calls this first, so the refusal, system error and failing path
// describe only the current call.
void CPayloadArchive::StartWriting() {
    writeRefusal_ = WriteRefusal::None;
    refusedEntry_ = -1;
    systemError_ = 0;
    failedPath_.clear();
}

// Keeps the first nonzero error number and its path; later failures do not overwrite them, and an
// error of 0 records nothing. It returns result so callers can write return Failed(...).
int CPayloadArchive::Failed(int result, int error, const std::string& path) {
    if (systemError_ == 0 && error != 0) {
        systemError_ = error;
        failedPath_ = path;
    }
    return result;
}

// Plans the whole layout from startPosition without any I/O. On refusal it records the reason in
// writeRefusal_ and the entry index in refusedEntry_, or -1 when the archive as a whole is too
// large.
bool CPayloadArchive::LayoutFits(int64_t startPosition) {
    writeRefusal_ = WriteRefusal::None;
    refusedEntry_ = -1;
    auto refuse = [this](WriteRefusal why, int entry) {
        writeRefusal_ = why;
        refusedEntry_ = entry;
        return false;
    };
    if (startPosition < 0 || static_cast<uint64_t>(startPosition) > MAX_STORED_VALUE)
        return refuse(WriteRefusal::ArchiveTooLarge, -1);

    uint64_t position = static_cast<uint64_t>(startPosition);
    uint64_t directory = 0;
    for (int i = 0; i < entryCount_; ++i) {
        const PayloadEntry& entry = entries_[i];
        if (entry.name.empty() || entry.name.size() > MAX_NAME_LENGTH)
            return refuse(WriteRefusal::NameLength, i);
        // No 64-bit overflow is possible: position is at most MAX_STORED_VALUE before the add, and
        // storedSize is at most UINT32_MAX.
        position += entry.storedSize;  // this entry's data offset was <= MAX_STORED_VALUE
        if (entry.storedSize > MAX_STORED_VALUE || position > MAX_STORED_VALUE)
            return refuse(WriteRefusal::EntryTooLarge, i);
        // Example: two entries of 500 and 300 bytes named with 5 and 7 characters, starting at
        // 1000, give a final position of 1800 and a directory of 16+5 + 16+7 = 44 bytes.
        directory += RECORD_FIXED_LENGTH + entry.name.size();
    }
    // The finished archive, its file fingerprint included, must stay below 2^31 bytes so
    // that every position a reader meets fits a stored value.
    if (position + directory + TAIL_AFTER_DIRECTORY + FINGERPRINT_LENGTH > MAX_STORED_VALUE)
        return refuse(WriteRefusal::ArchiveTooLarge, -1);
    return true;
}

// Appends the entries' data at the end of out, then the directory and trailer. The directory needs
// the offsets taken here, so it must come after the entry loop.
int CPayloadArchive::WriteArchive(FILE* out, const uint8_t passPhraseFingerprint[16],
                                  const uint8_t wrappedSessionKey[32]) {
    using namespace archive_io;
    StartWriting();
    if (entryCount_ == 0) return ARCHIVE_NO_ENTRIES;
    // Seeking to the end puts the entries after any stub bytes already in the file. For a freshly
    // created file the position is 0.
    if (!out || fseeko(out, 0, SEEK_END) != 0) return Failed(ARCHIVE_FILE_ERROR, errno, outputPath_);
    // Checks again against the real position, which may differ from the start the caller planned
    // with. A refusal here sets no system error; the reason is in writeRefusal_.
    if (!LayoutFits(CurrentPosition(out))) return ARCHIVE_FILE_ERROR;

    for (int i = 0; i < entryCount_; ++i) {
        PayloadEntry& entry = entries_[i];
        StdioFile source;
        if (!source.Open(entry.sourcePath, "rb")) return Failed(ARCHIVE_SOURCE_OPEN_FAILED, errno, entry.sourcePath);
        const int64_t offset = CurrentPosition(out);
        if (offset < 0) return Failed(ARCHIVE_FILE_ERROR, errno, outputPath_);
        // LayoutFits bounded the planned data offsets by MAX_STORED_VALUE, so this narrowing
        // matches that plan.
        entry.dataOffset = static_cast<uint32_t>(offset);
        // Cleared so that a source ending early, which sets no errno, records no stale error
        // number through Failed.
        errno = 0;
        if (!CopyBytes(source.Get(), out, entry.storedSize))
            return Failed(ARCHIVE_FILE_ERROR, errno, ferror(source.Get()) ? entry.sourcePath : outputPath_);
    }

    // The flush makes buffered write errors show up here, before the close.
    if (!WriteDirectoryAndTrailer(out, entries_.data(), entryCount_, passPhraseFingerprint,
                                  wrappedSessionKey) ||
        fflush(out) != 0)
        return Failed(ARCHIVE_FILE_ERROR, errno, outputPath_);
    return 0;
}

int CPayloadArchive::CreateArchiveFile(const std::string& path,
                                       const uint8_t passPhraseFingerprint[16],
                                       const uint8_t wrappedSessionKey[32]) {
    StartWriting();
    if (entryCount_ == 0) return ARCHIVE_NO_ENTRIES;
    // Checked before the "wb" open, because that open truncates an existing file at path.
    if (!LayoutFits(0)) return ARCHIVE_FILE_ERROR;  // before the file is created

    outputPath_ = path;
    archive_io::StdioFile out;
    if (!out.Open(path, "wb")) return Failed(ARCHIVE_FILE_ERROR, errno, path);
    return WriteAndClose(out, passPhraseFingerprint, wrappedSessionKey);
}

// Closes on every outcome. errno from the write is saved and restored around the close, so a close
// failure does not mask the write's error. A close failure is reported only when the write itself
// succeeded.
int CPayloadArchive::WriteAndClose(archive_io::StdioFile& out, const uint8_t passPhraseFingerprint[16],
                                   const uint8_t wrappedSessionKey[32]) {
    const int written = WriteArchive(out.Get(), passPhraseFingerprint, wrappedSessionKey);
    const int error = errno;
    const bool closed = out.Close();
    if (written != 0) {
        errno = error;
        return written;
    }
    return closed ? ARCHIVE_SUCCESS : Failed(ARCHIVE_FILE_ERROR, errno, outputPath_);
}

// Writes through a duplicate of the temporary archive's descriptor, so closing the stream leaves
// the archive's own descriptor open for later steps.
int CPayloadArchive::CreateArchiveFile(CTemporaryArchive& out, const uint8_t passPhraseFingerprint[16],
                                       const uint8_t wrappedSessionKey[32]) {
    StartWriting();
    if (entryCount_ == 0) return ARCHIVE_NO_ENTRIES;
    if (!LayoutFits(0)) return ARCHIVE_FILE_ERROR;
    outputPath_ = out.Path();
    archive_io::StdioFile file;
    if (!OpenOnDescriptor(file, out.Descriptor(), "wb")) return Failed(ARCHIVE_FILE_ERROR, errno, outputPath_);
    return WriteAndClose(file, passPhraseFingerprint, wrappedSessionKey);
}

// Copies the stub to targetPath, then appends the archive to that copy. The stub's size is the
// planned start of the entries.
int CPayloadArchive::CreateSelfDecryptingFile(const std::string& stubPath,
                                              const std::string& targetPath,
                                              const uint8_t passPhraseFingerprint[16],
                                              const uint8_t wrappedSessionKey[32]) {
    StartWriting();
    if (entryCount_ == 0) return ARCHIVE_NO_ENTRIES;
    if (!plat::FileExists(stubPath)) return Failed(ARCHIVE_STUB_COPY_FAILED, ENOENT, stubPath);
    // A folder at targetPath is refused up front; otherwise the copy would place the stub inside
    // that folder under its own name.
    if (plat::FolderExists(targetPath)) return Failed(ARCHIVE_STUB_COPY_FAILED, EISDIR, targetPath);
    // Checked before the copy, so a refused layout leaves targetPath untouched.
    if (!LayoutFits(plat::FileSize(stubPath))) return ARCHIVE_FILE_ERROR;  // before the copy

    CShellFileOp copy;
    copy.SetFlags(CShellFileOp::FOF_SILENT | CShellFileOp::FOF_NOCONFIRMATION |
                  CShellFileOp::FOF_FILESONLY);
    copy.AddPath(CShellFileOp::SOURCE_LIST, stubPath);
    copy.AddPath(CShellFileOp::DESTINATION_LIST, targetPath);
    const int copied = copy.Copy();
    // A positive result is already an error number; RESULT_BAD_REQUEST and other negative results
    // are recorded as EINVAL.
    if (copied != 0) return Failed(ARCHIVE_STUB_COPY_FAILED, copied > 0 ? copied : EINVAL, targetPath);

    outputPath_ = targetPath;
    archive_io::StdioFile out;
    if (!out.Open(targetPath, "r+b")) return Failed(ARCHIVE_FILE_ERROR, errno, targetPath);  // no creation, no truncation
    // A program file: runnable by those the umask lets run it, not the stub's mode.
    if (!plat::SetModeOf(fileno(out.Get()), plat::DefaultExecutableMode()))
        return Failed(ARCHIVE_FILE_ERROR, errno, targetPath);
    return WriteAndClose(out, passPhraseFingerprint, wrappedSessionKey);
}

// Same steps as the path version, but the stub is streamed into the temporary archive's open
// descriptor, so no name is reopened. The mode is set on the descriptor itself.
int CPayloadArchive::CreateSelfDecryptingFile(const std::string& stubPath, CTemporaryArchive& out,
                                              const uint8_t passPhraseFingerprint[16],
                                              const uint8_t wrappedSessionKey[32]) {
    StartWriting();
    if (entryCount_ == 0) return ARCHIVE_NO_ENTRIES;
    if (!plat::FileExists(stubPath)) return Failed(ARCHIVE_STUB_COPY_FAILED, ENOENT, stubPath);
    if (!LayoutFits(plat::FileSize(stubPath))) return ARCHIVE_FILE_ERROR;  // before the copy

    CShellFileOp copy;
    copy.SetFlags(CShellFileOp::FOF_SILENT | CShellFileOp::FOF_NOCONFIRMATION |
                  CShellFileOp::FOF_FILESONLY);
    copy.AddPath(CShellFileOp::SOURCE_LIST, stubPath);
    const int copied = copy.CopyInto(out.Descriptor());
    if (copied != 0) return Failed(ARCHIVE_STUB_COPY_FAILED, copied > 0 ? copied : EINVAL, out.Path());

    outputPath_ = out.Path();
    // A program file: runnable by those the umask lets run it, not the stub's mode.
    if (!plat::SetModeOf(out.Descriptor(), plat::DefaultExecutableMode()))
        return Failed(ARCHIVE_FILE_ERROR, errno, outputPath_);
    archive_io::StdioFile file;
    if (!OpenOnDescriptor(file, out.Descriptor(), "r+b")) return Failed(ARCHIVE_FILE_ERROR, errno, outputPath_);
    return WriteAndClose(file, passPhraseFingerprint, wrappedSessionKey);
}
