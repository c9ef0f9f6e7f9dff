#pragma once
// The archive file: an in-memory table of its entries, its writer, its directory
// reader (from the end of the file) and the entry copier. Never talks to the person:
// every operation returns one of the result codes below.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/sefileinfo.h"
#include "platform/fileidentity.h"

class CTemporaryArchive;
namespace archive_io {
class StdioFile;
}

constexpr int ARCHIVE_CANNOT_OPEN = 1000;          // the archive cannot be opened
constexpr int ARCHIVE_WRONG_MAGIC = 1001;          // not an archive
constexpr int ARCHIVE_SUCCESS = 1002;
constexpr int ARCHIVE_STUB_COPY_FAILED = 1003;
constexpr int ARCHIVE_NO_ENTRIES = 1004;
constexpr int ARCHIVE_FILE_ERROR = 1005;
constexpr int ARCHIVE_SOURCE_OPEN_FAILED = 1006;   // cannot open a file to copy from
constexpr int ARCHIVE_UNSAFE_NAME = 1007;          // entry name refused before any output path is built

constexpr uint32_t MAX_NAME_LENGTH = 1000;
constexpr size_t COPY_BUFFER_SIZE = 1000;
constexpr char ARCHIVE_MAGIC[] = "KOVtar0100";     // 10 bytes on disk, no terminator
constexpr size_t MAGIC_LENGTH = 10;
constexpr size_t FINGERPRINT_LENGTH = 16;
constexpr size_t WRAPPED_KEY_LENGTH = 32;
constexpr size_t TRAILER_LENGTH = 78;              // count .. end of file
constexpr uint32_t MAX_STORED_VALUE = 0x7FFFFFFF;  // every stored integer is below 2^31
constexpr uint32_t SHORTEST_RECORD = 16 + 1;       // a directory record with a 1-byte name

// The most entries whose directory fits in a file below 2^31 bytes: the format's count
// is a 32-bit field, the table grows as entries come.
constexpr int MOST_ENTRIES_IN_FILE =
    static_cast<int>((MAX_STORED_VALUE - TRAILER_LENGTH) / SHORTEST_RECORD);
// Archives of up to this many entries open with every reader of the format; more open
// only with this suite.
constexpr int PORTABLE_ENTRY_COUNT = 256;
// The main window's row limit, until its list takes more rows.
constexpr int MAX_ENTRIES = PORTABLE_ENTRY_COUNT;

class CPayloadArchive {
public:
    CPayloadArchive();
    virtual ~CPayloadArchive();

    void ResetEntries();
    // Entry name = file name of path (after its last folder separator), prefixed by
    // folderPart ("\docs\2000\") in the second form. False when full or unreadable
    // (not a regular file). A file longer than 2^32-1 bytes is recorded with stored size
    // 0xFFFFFFFF; the writers refuse any size above MAX_STORED_VALUE (LastWriteRefusal).
    bool AddEntry(const std::string& path, uint32_t flags);
    bool AddEntry(const std::string& path, const std::string& folderPart, uint32_t flags);
    // The same with the whole entry name given (the file at path may be a working file
    // whose name is a stand-in).
    bool AddEntryNamed(const std::string& path, const std::string& entryName, uint32_t flags);
    // The same for a file whose length is known (a working file just made), without
    // opening it; false also for a negative length.
    bool AddEntryOfLength(const std::string& path, const std::string& entryName, uint32_t flags, int64_t length);
    int GetEntryCount() const;
    PayloadEntry GetEntry(int index) const;

    // Entry data, directory and trailer up to the magic, at the end of out.
    // 0 written; ARCHIVE_NO_ENTRIES (nothing written); ARCHIVE_FILE_ERROR (nothing written
    // when LastWriteRefusal() says why); ARCHIVE_SOURCE_OPEN_FAILED or a short source
    // (ARCHIVE_FILE_ERROR) leave what was written so far in out.
    int WriteArchive(FILE* out, const uint8_t passPhraseFingerprint[16],
                     const uint8_t wrappedSessionKey[32]);
    int CreateArchiveFile(const std::string& path, const uint8_t passPhraseFingerprint[16],
                          const uint8_t wrappedSessionKey[32]);
    // The finished executable gets 0777 less the umask, whatever the stub's mode.
    int CreateSelfDecryptingFile(const std::string& stubPath, const std::string& targetPath,
                                 const uint8_t passPhraseFingerprint[16],
                                 const uint8_t wrappedSessionKey[32]);
    // The same two, written into a new temporary archive through its descriptor: the stub
    // copied in, mode, data, directory and trailer, without opening anything by its name.
    int CreateArchiveFile(CTemporaryArchive& out, const uint8_t passPhraseFingerprint[16],
                          const uint8_t wrappedSessionKey[32]);
    int CreateSelfDecryptingFile(const std::string& stubPath, CTemporaryArchive& out,
                                 const uint8_t passPhraseFingerprint[16],
                                 const uint8_t wrappedSessionKey[32]);

    // ARCHIVE_WRONG_MAGIC also for a file under 26 bytes (not an archive). ARCHIVE_FILE_ERROR,
    // with the table left empty, for a trailer cut short, a count whose shortest directory
    // would not fit in the file (refused before the table grows), a name length
    // of 0 or above 1000, a directory running past the start of the file, entry data
    // outside the file or reaching into the directory, or a file longer than
    // MAX_STORED_VALUE.
    int ReadDirectory(const std::string& path);
    // True when the last ReadDirectory failed in the trailer (the "Corrupted File.." case).
    bool TrailerWasCorrupt() const;
    // The identity (device, inode, size, modification time) of the file the last
    // ReadDirectory read, taken from the descriptor it read through; unknown when it could
    // not open a regular file. A change compares it with the archive on disk under its lock.
    const plat::FileIdentity& ReadIdentity() const { return readIdentity_; }
    // errno of the last ReadDirectory's failed open or read (0 when none).
    int ReadError() const { return readError_; }

    // Writes the entry's stored bytes to folder + WorkingFileName(file part of its name), under a fresh
    // name beside the target renamed into place (a failed copy leaves an existing file as
    // it was). ARCHIVE_UNSAFE_NAME (nothing written) for a name IsSafeEntryName refuses;
    // ARCHIVE_FILE_ERROR for a bad index, data outside the archive, a short read or an
    // output that cannot be written, or a copy stopped by a raised *stop (errno ECANCELED).
    int CopyEntryData(FILE* archive, int index, const std::string& folder,
                      const std::atomic<int>* stop = nullptr) const;
    // The same, written to folder + workingName (a plain file name, no folder part).
    int CopyEntryData(FILE* archive, int index, const std::string& folder, const std::string& workingName,
                      const std::atomic<int>* stop = nullptr) const;
    // The same into a work folder private to this process: written straight to folder +
    // workingName, created anew without following a link (a file left there is removed
    // first); a failed copy leaves nothing there. archive must be the file ReadDirectory
    // read (its length is not asked again). lastBytes gets the entry's last 4 stored bytes.
    int CopyEntryToWorkFolder(FILE* archive, int index, const std::string& folder, const std::string& workingName,
                              uint8_t lastBytes[4], const std::atomic<int>* stop = nullptr) const;
    // ReadDirectory's result unless ARCHIVE_SUCCESS; ARCHIVE_SOURCE_OPEN_FAILED; else
    // CopyEntryData's result.
    int ExtractEntry(int index, const std::string& archivePath, const std::string& folder);

    // ---- modification (selfextractor_modify.cpp) ----
    // Both write the changed archive to a new file beside the one at path (beside its
    // target when path is a symbolic link; same permissions; a name IsTemporaryArchiveName
    // knows), up to and including the magic: the caller appends the file
    // fingerprint and renames the new file over the old one. The old archive is never
    // touched; on failure nothing is left behind. Afterwards the table describes the new
    // archive.
    //
    // Without the entries at the given row positions (entry = row + 2 when the path ends
    // in "exe"). False when the archive cannot be read, a position is out of range, no
    // entry would remain, or the new file cannot be written.
    bool RemoveEntries(const std::string& path, const int positions[], int count,
                       std::string* newArchivePath);
    // The same, into `into`, created here beside the archive's target and written through
    // its descriptor; the caller seals it and puts it in place. Removed again on failure.
    bool RemoveEntries(const std::string& path, const int positions[], int count, CTemporaryArchive& into);
    // With the working files appended as new entries named entryNames[i], flags[i]. 0, or ARCHIVE_FILE_ERROR when the archive cannot be read,
    // a working file cannot be read, the table would pass MOST_ENTRIES_IN_FILE, or a write fails;
    // LastWriteRefusal() and RefusedEntry() tell when a size or name limit was the reason.
    int AppendEntries(const std::string& path, const std::vector<std::string>& workingPaths,
                      const std::vector<std::string>& entryNames, const uint32_t flags[],
                      std::string* newArchivePath);
    int AppendEntries(const std::string& path, const std::vector<std::string>& workingPaths,
                      const std::vector<std::string>& entryNames, const uint32_t flags[],
                      CTemporaryArchive& into);

    // Makes a folder path end in the platform's folder separator. An empty path stays
    // empty (a lone separator would name the root folder).
    static std::string AppendBackslash(const std::string& path);

    // Why the last WriteArchive, CreateArchiveFile or CreateSelfDecryptingFile refused
    // before writing anything (its result was then ARCHIVE_FILE_ERROR and no output was
    // made): every stored value, and the finished archive's length, must stay below 2^31,
    // and a name must have 1 to 1000 bytes.
    enum class WriteRefusal {
        None,
        EntryTooLarge,    // RefusedEntry(): its size, or its data's end, passes the limit
        NameLength,       // RefusedEntry(): its name is empty or longer than 1000 bytes
        ArchiveTooLarge,  // the directory and trailer push the archive past the limit
    };
    WriteRefusal LastWriteRefusal() const { return writeRefusal_; }

    // Where the last writing operation (CreateArchiveFile, CreateSelfDecryptingFile,
    // WriteArchive, RemoveEntries, AppendEntries) met a failed system call: its errno and
    // the file it was about (a missing stub is named here with ENOENT). 0 and "" when no
    // system call failed.
    int LastSystemError() const { return systemError_; }
    const std::string& LastFailedPath() const { return failedPath_; }
    int RefusedEntry() const { return refusedEntry_; }  // -1 when no single entry is to blame

    const uint8_t* WrappedSessionKey() const { return wrappedSessionKey_; }
    const uint8_t* StoredFileFingerprint() const { return storedFileFingerprint_; }
    const uint8_t* PassPhraseFingerprint() const { return passPhraseFingerprint_; }
    uint32_t DirectoryLength() const { return directoryLength_; }

private:
    std::vector<PayloadEntry> entries_;  // entryCount_ of them in use
    int entryCount_ = 0;
    uint32_t directoryLength_ = 0;
    uint8_t wrappedSessionKey_[WRAPPED_KEY_LENGTH] = {};
    uint8_t storedFileFingerprint_[FINGERPRINT_LENGTH] = {};
    uint8_t passPhraseFingerprint_[FINGERPRINT_LENGTH] = {};
    bool trailerWasCorrupt_ = false;
    plat::FileIdentity readIdentity_;
    int readError_ = 0;
    WriteRefusal writeRefusal_ = WriteRefusal::None;
    int refusedEntry_ = -1;
    int systemError_ = 0;
    std::string failedPath_;
    std::string outputPath_;  // the file the current write goes to, for LastFailedPath

    void StartWriting();
    // WriteArchive into out, then closes it; ARCHIVE_SUCCESS or the failure.
    int WriteAndClose(archive_io::StdioFile& out, const uint8_t passPhraseFingerprint[16], const uint8_t wrappedSessionKey[32]);
    // Keeps the first failure's errno and file; returns result.
    int Failed(int result, int error, const std::string& path);

    bool LayoutFits(int64_t startPosition);
    void ClearTrailerValues();
};

// True when the path ends in the three characters "exe", compared case-sensitively
// ("a.exe" and "exe" yes, "a.EXE" no): the archive is a self-decrypting executable and
// entries 0 and 1 are its support libraries.
bool IsSelfDecryptingPath(const std::string& path);
