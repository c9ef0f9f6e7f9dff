// Extraction side of the entry files: decrypting and uncompressing an entry's working file
// into the destination folder (or, for the first of two steps, into the work folder).
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "bindings/enginebindings.h"
#include "bindings/enginebindings_calls.h"
#include "archive/entryname.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "archive/sefileinfo.h"

using bindings::CallExport;
using bindings::Operation;
using bindings::Outcome;

namespace {

constexpr int kFailed = -2;
constexpr int kRefused = -1;

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string WithoutSuffix(const std::string& text, const std::string& suffix) {
    return text.substr(0, text.size() - suffix.size());
}

int RefuseUnsafeName(UiHost& ui, const std::string& entryName) {
    ui.MessageBox("Unsafe file name in the archive; the file was not extracted:\n" + entryName, "",
                  MsgButtons::Ok, MsgIcon::Stop);
    return kFailed;
}

int RefuseDamagedEntry(UiHost& ui, const std::string& fileName) {
    ui.MessageBox("The stored data of this file is damaged; the file was not extracted:\n" + fileName, "",
                  MsgButtons::Ok, MsgIcon::Stop);
    return kFailed;
}

// The plaintext length stored in the last 4 bytes (little-endian) of an encrypted entry
// file, read without changing the file. False when the file is shorter than 4 bytes or
// the length is larger than the ciphertext before it.
bool ReadPlaintextLength(const std::string& path, uint32_t& plainLength) {
    const int64_t size = plat::FileSize(path);
    if (size < 4) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char bytes[4] = {};
    const bool read = std::fseek(file, -4, SEEK_END) == 0 && std::fread(bytes, 1, 4, file) == 4;
    std::fclose(file);
    if (!read) return false;
    plainLength = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                  static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int64_t>(plainLength) <= size - 4;
}

// Destination folder + the entry's folder part, created with any missing parents.
std::string TargetFolderFor(const std::string& destinationFolder, const std::string& folderPart) {
    const std::string destination = plat::WithTrailingSeparator(destinationFolder);
    const std::string relative = FolderPartToRelativePath(folderPart);
    if (relative.empty()) return destination;
    const std::string folder = plat::WithTrailingSeparator(destination + relative);
    plat::CreateFolderTree(folder);
    return folder;
}

}  // namespace

int CEngineBindings::DecryptEntryFile(const std::string& entryName, int code, bool intoWorkFolder,
                                      bool askBeforeOverwrite) {
    const EntryNameParts parts = SplitEntryName(entryName);
    if (!IsSafeEntryName(entryName) || !EndsWith(parts.fileName, ENCRYPTED_SUFFIX))
        return RefuseUnsafeName(ui_, entryName);
    const std::string plainName = WithoutSuffix(parts.fileName, ENCRYPTED_SUFFIX);
    if (!IsSafeEntryName(parts.folderPart + plainName)) return RefuseUnsafeName(ui_, entryName);
    if (workFolder.empty() || (!intoWorkFolder && destinationFolder.empty()))
        return bindings::ReportFailure(ui_, Operation::DecryptEntryFile, flavour_, Outcome::CallFailed);

    const std::string work = plat::WithTrailingSeparator(workFolder);
    const std::string folder = intoWorkFolder ? work : TargetFolderFor(destinationFolder, parts.folderPart);
    const std::string output = folder + plainName;
    if (askBeforeOverwrite && !intoWorkFolder && plat::FileExists(output) && !AskOverwrite(ui_, plainName))
        return kRefused;

    const std::string input = work + parts.fileName;
    uint32_t plainLength = 0;
    if (!ReadPlaintextLength(input, plainLength)) return RefuseDamagedEntry(ui_, plainName);

    // Decrypt beside the target under a unique name and move it into place only once it is
    // complete, so that a failure leaves an existing file as it was. The whole input is
    // decrypted, length field included: CBC decryption of the blocks before it does not
    // depend on it, and the cut to the plaintext length drops what it produces.
    const std::string temporary = plat::CreateUniqueTempFile(folder);
    if (temporary.empty())
        return bindings::ReportFailure(ui_, Operation::DecryptEntryFile, flavour_, Outcome::CallFailed);
    const Outcome outcome = CallExport<bindings::DesCryptoFn>(
        LibraryPath(ENGINE_LIBRARY), "DesCrypto", true, input.c_str(), temporary.c_str(),
        static_cast<const uint8_t*>(sessionKey), code);
    std::error_code error;
    if (outcome == Outcome::Done) std::filesystem::resize_file(temporary, plainLength, error);
    // The temporary file is owner-only; a file handed to the user gets the usual mode.
    const bool ready = outcome == Outcome::Done && !error &&
                       (intoWorkFolder || plat::GiveDefaultFileMode(temporary));
    if (!ready || !plat::ReplaceFile(temporary, output)) {
        std::remove(temporary.c_str());
        return bindings::ReportFailure(ui_, Operation::DecryptEntryFile, flavour_,
                                       outcome == Outcome::Done ? Outcome::CallFailed : outcome);
    }
    return 0;
}

int CEngineBindings::UncompressEntryFile(const std::string& entryName, uint32_t flags,
                                         bool askBeforeOverwrite) {
    const EntryNameParts parts = SplitEntryName(entryName);
    if (!IsSafeEntryName(entryName)) return RefuseUnsafeName(ui_, entryName);
    std::string compressedName = parts.fileName;
    if (flags & FLAG_ALGORITHMS) {
        if (!EndsWith(compressedName, ENCRYPTED_SUFFIX)) return RefuseUnsafeName(ui_, entryName);
        compressedName = WithoutSuffix(compressedName, ENCRYPTED_SUFFIX);
    }
    if (!EndsWith(compressedName, COMPRESSED_SUFFIX)) return RefuseUnsafeName(ui_, entryName);
    const std::string plainName = WithoutSuffix(compressedName, COMPRESSED_SUFFIX);
    if (!IsSafeEntryName(parts.folderPart + plainName)) return RefuseUnsafeName(ui_, entryName);
    if (workFolder.empty() || destinationFolder.empty())
        return bindings::ReportFailure(ui_, Operation::UncompressEntryFile, flavour_, Outcome::CallFailed);

    const std::string folder = TargetFolderFor(destinationFolder, parts.folderPart);
    const std::string compressed = plat::WithTrailingSeparator(workFolder) + compressedName;
    if (askBeforeOverwrite && plat::FileExists(folder + plainName) && !AskOverwrite(ui_, plainName))
        return kRefused;

    // The component writes under a temporary name and renames it into place itself.
    const Outcome outcome = CallExport<bindings::CompressFn>(
        LibraryPath(COMPRESSION_LIBRARY), "DllCallUnCompress", true, compressed.c_str(), folder.c_str(), 0);
    if (outcome != Outcome::Done)
        return bindings::ReportFailure(ui_, Operation::UncompressEntryFile, flavour_, outcome);
    return 0;
}
