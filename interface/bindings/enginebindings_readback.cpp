// The check before an original is destroyed: a digest of the original taken when it is
// archived, and the entry that holds it read back from the archive in place, decoded
// (decrypted, uncompressed) in a private folder and compared with that digest.
#include <errno.h>

#include <cstring>

#include "archive/entryname.h"
#include "archive/sefileinfo.h"
#include "archive/selfextractor.h"
#include "archive/selfextractor_io.h"
#include "bindings/enginebindings.h"
#include "bindings/enginebindings_calls.h"
#include "bindings/privatefiles.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/paths.h"

using bindings::CallExport;
using bindings::Outcome;

namespace {

// The entry's stored bytes, copied out of the archive into a new file.
bool CopyStoredBytes(const std::string& archivePath, const PayloadEntry& entry, const std::string& to) {
    archive_io::StdioFile in;
    archive_io::StdioFile out;
    if (!in.Open(archivePath, "rb") || !archive_io::SeekTo(in.Get(), entry.dataOffset)) return false;
    if (!out.AdoptDescriptor(plat::CreateNewFile(to, 0600), "wb"))
        return false;
    const bool copied = archive_io::CopyBytes(in.Get(), out.Get(), entry.storedSize);
    return out.Close() && copied;
}

// Cuts the 4-byte plaintext length off an encrypted entry file; false when damaged.
bool CutLength(const std::string& path, uint32_t* length) {
    const int fd = plat::OpenExistingFile(path, plat::FileAccess::ReadWrite);
    if (fd < 0) return false;
    unsigned char bytes[4];
    const int64_t size = plat::LengthOf(fd);
    bool ok = size >= 4 && plat::ReadAt(fd, bytes, 4, size - 4) == 4;
    if (ok) {
        *length = archive_io::Le32At(bytes);
        ok = static_cast<int64_t>(*length) <= size - 4 && plat::SetLength(fd, size - 4);
    }
    return plat::CloseFile(fd) && ok;
}

bool Truncate(const std::string& path, uint32_t length) {
    const int fd = plat::OpenExistingFile(path, plat::FileAccess::Write);
    if (fd < 0) return false;
    const bool cut = plat::SetLength(fd, length);
    return plat::CloseFile(fd) && cut;
}

// Removes a private folder when it goes out of scope.
class StagingFolder {
public:
    explicit StagingFolder(const std::string& within) : path_(plat::CreateUniqueTempFolder(within)) {}
    ~StagingFolder() {
        if (!path_.empty()) plat::RemoveFolderTree(path_);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

int CEngineBindings::DigestOriginal(const std::string& path, uint8_t digest[16], plat::FileIdentity* identity) {
    const plat::FileIdentity before = plat::IdentityOfPath(path);
    if (!before.Known()) return -1;
    uint8_t computed[16];
    const Outcome outcome = CallExport<bindings::DigestFileFn>(LibraryPath(ENGINE_LIBRARY), "digestFile", true,
                                                               path.c_str(), computed);
    if (outcome != Outcome::Done) return -1;
    // Written to while it was read: the digest belongs to no single state of the file.
    if (plat::IdentityOfPath(path) != before) return -1;
    std::memcpy(digest, computed, sizeof computed);
    if (identity) *identity = before;
    return 0;
}

int CEngineBindings::EntryDecodesTo(const std::string& archivePath, int entryIndex, const uint8_t digest[16]) {
    CPayloadArchive archive;
    if (archive.ReadDirectory(archivePath) != ARCHIVE_SUCCESS || entryIndex < 0 ||
        entryIndex >= archive.GetEntryCount())
        return -1;
    const PayloadEntry entry = archive.GetEntry(entryIndex);
    if (workFolder.empty()) return -1;
    const StagingFolder staging(plat::WithTrailingSeparator(workFolder));
    if (staging.Path().empty()) return -1;

    std::string current = staging.Path() + "stored";
    if (!CopyStoredBytes(archivePath, entry, current)) return -1;

    if (entry.flags & FLAG_ALGORITHMS) {
        uint32_t plainLength = 0;
        if (!CutLength(current, &plainLength)) return -1;
        // Named for the next step: the compression component wants ".gz".
        const std::string decrypted = staging.Path() + ((entry.flags & FLAG_COMPRESSED) ? "entry.gz" : "entry");
        const Outcome outcome = CallExport<bindings::DesCryptoFn>(
            LibraryPath(ENGINE_LIBRARY), "DesCrypto", true, current.c_str(), decrypted.c_str(),
            static_cast<const uint8_t*>(sessionKey), DecryptionCodeOf(entry.flags));
        if (outcome != Outcome::Done || !MakeWorkingFilePrivate(decrypted) || !Truncate(decrypted, plainLength))
            return -1;
        current = decrypted;
    } else if (entry.flags & FLAG_COMPRESSED) {
        const std::string renamed = staging.Path() + "entry.gz";
        if (!plat::ReplaceFile(current, renamed)) return -1;
        current = renamed;
    }
    if (entry.flags & FLAG_COMPRESSED) {
        const std::string plainFolder = plat::WithTrailingSeparator(staging.Path() + "plain");
        // Inside the fresh private staging folder: nothing can be at the name.
        if (plat::FolderExists(plainFolder) || !plat::CreateFolderTree(plainFolder)) return -1;
        const Outcome outcome = CallExport<bindings::CompressFn>(
            LibraryPath(COMPRESSION_LIBRARY), "DllCallUnCompress", true, current.c_str(), plainFolder.c_str(), 0);
        current = plainFolder + "entry";
        if (outcome != Outcome::Done || !MakeWorkingFilePrivate(current)) return -1;
    }

    uint8_t computed[16];
    const Outcome outcome = CallExport<bindings::DigestFileFn>(LibraryPath(ENGINE_LIBRARY), "digestFile", true,
                                                               current.c_str(), computed);
    if (outcome != Outcome::Done) return -1;
    return std::memcmp(computed, digest, sizeof computed) == 0 ? 0 : 1;
}
