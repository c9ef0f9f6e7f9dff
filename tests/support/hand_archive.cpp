/*
 * Builds archives byte by byte: prefix, entry bytes, one directory record per entry, entry count,
 * pass-phrase fingerprint, wrapped session key and magic, then a file fingerprint the engine
 * computes over that file. The constructor prepares the keys once. Store uses the same engine, so
 * stored entries are encrypted under the session key the archive carries.
 */
#include "hand_archive.h"

#include "platform/files.h"
#include "archive/selfextractor.h"
#include "archive/sefileinfo.h"
#include "test_files.h"

namespace {

void PutU32(std::string& out, uint32_t value) {
    // Little-endian: 0x01020304 goes out as the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

HandArchive::HandArchive(const std::string& libraryFolder, const std::string& passPhrase,
                         const std::string& workFolder)
    : engine_(ui, BindingFlavour::MainProgram, libraryFolder) {
    engine_.SetPassPhrase(passPhrase);
    engine_.SetWorkFolder(workFolder);
    if (!workFolder.empty()) plat::CreateFolderTree(workFolder);
    // Any non-zero step leaves keysReady_ false and skips the steps after it, and Write then
    // refuses.
    keysReady_ = engine_.GenerateSessionKey() == 0 && engine_.DerivePassPhraseKeys() == 0 &&
                 engine_.WrapSessionKey(1) == 0;
}

std::string HandArchive::Store(const std::string& content, uint32_t flags) {
    if (engine_.WorkFolder().empty()) return "";
    // Each Store overwrites the same payload file in the work folder.
    const std::string source = engine_.WorkFolder() + "payload";
    if (!WriteFile(source, content)) return "";
    std::vector<std::string> paths = {source};
    if ((flags & FLAG_COMPRESSED) && engine_.CompressEntryFile(paths[0], paths, 0) != 0) return "";
    if ((flags & FLAG_ALGORITHMS) && engine_.EncryptEntryFile(paths[0], flags, paths, 0) != 0) return "";
    return ReadFile(paths[0]);
}

bool HandArchive::Write(const std::string& path, const std::vector<HandEntry>& entries,
                        const std::string& prefix) {
    if (!keysReady_) return false;
    std::string bytes = prefix;
    std::vector<uint32_t> offsets;
    for (const auto& e : entries) {
        // Offsets count from the file's start, prefix included: a 10-byte prefix with entries of 5
        // and 7 bytes gives offsets 10 and 15.
        offsets.push_back(static_cast<uint32_t>(bytes.size()));
        bytes += e.stored;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        PutU32(bytes, offsets[i]);
        PutU32(bytes, static_cast<uint32_t>(entries[i].stored.size()));
        bytes += entries[i].name;
        PutU32(bytes, static_cast<uint32_t>(entries[i].name.size()));
        PutU32(bytes, entries[i].flags);
    }
    PutU32(bytes, static_cast<uint32_t>(entries.size()));
    bytes.append(reinterpret_cast<const char*>(engine_.PassPhraseFingerprint()), 16);
    bytes.append(reinterpret_cast<const char*>(engine_.WrappedKeyToWrite()), 32);
    bytes.append(ARCHIVE_MAGIC, MAGIC_LENGTH);
    // Written first without the fingerprint so the engine can compute it from the file, then
    // rewritten with its 16 bytes appended.
    if (!WriteFile(path, bytes)) return false;
    engine_.SetCreatedArchivePath(path);
    if (engine_.ComputeArchiveFingerprint(1) != 0) return false;
    return WriteFile(path, bytes + std::string(reinterpret_cast<const char*>(engine_.FileFingerprint()), 16));
}
