// Extraction side of the entry files: decrypting and uncompressing an entry's working file.
// Every intermediate file stays in the private work folder; only the finished file is
// moved below the destination, through descriptors that never follow a link.
#include <errno.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "archive/destinationfolder.h"
#include "archive/entryname.h"
#include "archive/sefileinfo.h"
#include "archive/selfextractor_io.h"
#include "bindings/enginebindings.h"
#include "bindings/enginebindings_calls.h"
#include "bindings/followingstage.h"
#include "bindings/privatefiles.h"
#include "bindings/scopedworkingfolder.h"
#include "bindings/threadsetting.h"
#include "bindings/workfolder.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/openfile.h"
#include "platform/paths.h"
#include "platform/systemreason.h"
#include "platform/text.h"

using bindings::CallExport;
using bindings::Operation;
using bindings::Outcome;

namespace {

constexpr int kFailed = -2;
constexpr int kKept = -1;
constexpr int kWorkingFileError = -3;

// DesCrypto's I/O failures (-3 input, -4 output) and the compression component's
// (-1 cannot open, -3 read/write) carry a system reason in errno.
constexpr int kDesCryptoInput = -3;
constexpr int kDesCryptoOutput = -4;
constexpr int kCompressionCannotOpen = -1;
constexpr int kCompressionIo = -3;

std::string WithoutSuffix(const std::string& text, const std::string& suffix) {
    return text.substr(0, text.size() - suffix.size());
}

std::string Detail(const std::string& path, int error) {
    return error ? plat::WithSystemReason(path, error) : std::string();
}

// A write into the work folder that found no room names the work folder the person can
// free, whichever working file it was: the same text for every entry and every thread.
std::string WorkingDetail(const std::string& path, const std::string& work, int error) {
    return IsFolderFullError(error) ? Detail(EnclosingWorkFolder(work), error) : Detail(path, error);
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

int RefuseLink(UiHost& ui, const std::string& fileName, const std::string& link) {
    ui.MessageBox("Couldn't extract " + fileName + ":\n" + link +
                      " is a symbolic link; nothing is written through it.",
                  "", MsgButtons::Ok, MsgIcon::Stop);
    return kFailed;
}

constexpr int kGoOn = 1;  // never a result of the two calls

// Opens the entry's folder below the destination and decides whether plainName may be
// written there: kGoOn, kKept (kept says why), or the failure result, already shown.
int OpenDestinationFor(CDestinationFolder& destination, UiHost& ui, Operation operation, BindingFlavour flavour,
                       const std::string& destinationFolder, const std::string& folderPart,
                       const std::string& plainName, bool askBeforeOverwrite, CEngineBindings::Kept& kept) {
    const PlaceResult opened = destination.Open(destinationFolder, FolderPartToRelativePath(folderPart), true);
    if (opened.outcome == PlaceOutcome::LinkInPath) return RefuseLink(ui, plainName, opened.offendingPath);
    if (opened.outcome != PlaceOutcome::Placed)
        return bindings::ReportFailure(ui, operation, flavour, Outcome::CallFailed,
                                       Detail(opened.offendingPath, opened.error));
    const NameState state = destination.StateOf(plainName);
    if (state == NameState::Folder) {
        kept = CEngineBindings::Kept::FolderInTheWay;
        return kKept;
    }
    if (askBeforeOverwrite && state == NameState::Other && !AskOverwrite(ui, plainName)) {
        kept = CEngineBindings::Kept::Declined;
        return kKept;
    }
    return kGoOn;
}

// The plaintext length in the 4-byte field at the end of an encrypted entry of `size`
// bytes; false, with damaged set, when the entry is too short or the length is larger than
// the ciphertext before it.
bool PlaintextLengthFrom(int64_t size, const unsigned char field[4], uint32_t* plainLength, bool* damaged) {
    *damaged = size < 4;
    if (*damaged) return false;
    *plainLength = static_cast<uint32_t>(field[0]) | static_cast<uint32_t>(field[1]) << 8 |
                   static_cast<uint32_t>(field[2]) << 16 | static_cast<uint32_t>(field[3]) << 24;
    *damaged = static_cast<int64_t>(*plainLength) > size - 4;
    return !*damaged;
}

// The field stays where it is when the ciphertext before it is whole blocks: a CBC block
// decrypts from itself and the block before it, so the block decrypted from the field is
// cut off with the padding. A last partial block would be zero-filled by the engine, so
// then the field has to be cut off first.
constexpr int64_t kBlock = 8;
bool FieldMustBeCut(int64_t size) { return (size - 4) % kBlock != 0; }

// Reads the length field of an encrypted entry file (cutting it off where it must be).
// False with errno set when the file cannot be opened, read or cut; damaged as above.
bool ReadPlaintextLength(const std::string& path, uint32_t* plainLength, bool* damaged) {
    *damaged = false;
    const int fd = plat::OpenExistingFile(path, plat::FileAccess::ReadWrite);
    if (fd < 0) return false;
    unsigned char bytes[4] = {};
    const int64_t size = plat::LengthOf(fd);
    bool ok = size >= 0 && (size < 4 || plat::ReadAt(fd, bytes, 4, size - 4) == 4) &&
              PlaintextLengthFrom(size, bytes, plainLength, damaged);
    if (ok && FieldMustBeCut(size)) ok = plat::SetLength(fd, size - 4);
    const int error = errno;
    const bool closed = plat::CloseFile(fd);
    errno = ok && !closed ? errno : error;
    return ok && closed;
}

// Sets the length of a finished file in the work folder (dropping the zero padding).
bool SetLength(const std::string& path, uint32_t length) {
    const int fd = plat::OpenExistingFile(path, plat::FileAccess::Write);
    if (fd < 0) return false;
    const bool cut = plat::SetLength(fd, length);
    const int error = errno;
    const bool closed = plat::CloseFile(fd);
    if (!cut) errno = error;
    return cut && closed;
}

// The compressed working file of an entry and the name its file comes out as, or an
// empty plainName when the name is refused (shown).
struct CompressedEntry {
    std::string folderPart;
    std::string compressedName;
    std::string plainName;
};

CompressedEntry CheckCompressedEntry(UiHost& ui, const std::string& entryName, uint32_t flags) {
    const EntryNameParts parts = SplitEntryName(entryName);
    CompressedEntry entry{parts.folderPart, parts.fileName, ""};
    if (!IsSafeEntryName(entryName)) {
        RefuseUnsafeName(ui, entryName);
        return entry;
    }
    if (flags & FLAG_ALGORITHMS) {
        if (!plat::EndsWith(entry.compressedName, ENCRYPTED_SUFFIX)) {
            RefuseUnsafeName(ui, entryName);
            return entry;
        }
        entry.compressedName = WithoutSuffix(entry.compressedName, ENCRYPTED_SUFFIX);
    }
    if (!plat::EndsWith(entry.compressedName, COMPRESSED_SUFFIX)) {
        RefuseUnsafeName(ui, entryName);
        return entry;
    }
    const std::string plainName = WithoutSuffix(entry.compressedName, COMPRESSED_SUFFIX);
    if (!IsSafeEntryName(parts.folderPart + plainName)) RefuseUnsafeName(ui, entryName);
    else entry.plainName = plainName;
    return entry;
}

// ---- a compressed entry uncompressed while it is decrypted ----
// The component follows the decrypted file as the engine writes it, up to the stored
// length, on a second thread; its outcome waits for UncompressInWorkFolder on this thread.
// Windows keeps the two steps one after the other (bindings::kStagesOverlap).

// The outcome of an uncompression that ran beside the decryption of its input.
struct EarlyUncompress {
    const CEngineBindings* owner = nullptr;
    std::string compressed;  // the working file it read
    Outcome outcome = Outcome::Done;
    bindings::LastCall call;
};
thread_local EarlyUncompress g_early;

// Drops this thread's early outcome, and the file it made when nothing took it.
void DropEarlyUncompress(const CEngineBindings& owner) {
    if (g_early.owner != &owner) return;
    if (g_early.outcome == Outcome::Done)
        plat::RemoveFile(WithoutSuffix(g_early.compressed, COMPRESSED_SUFFIX).c_str());
    g_early = EarlyUncompress{};
}

// True, with its outcome, when compressed was uncompressed early on this thread.
bool TakeEarlyUncompress(const CEngineBindings& owner, const std::string& compressed, Outcome* outcome,
                         bindings::LastCall* call) {
    if (g_early.owner != &owner || g_early.compressed != compressed) return false;
    *outcome = g_early.outcome;
    *call = g_early.call;
    g_early = EarlyUncompress{};
    return true;
}

// Runs DllCallUnCompress on compressed (into work) on its own thread, following the file
// while the engine writes it on the calling thread.
std::unique_ptr<bindings::CFollowingStage> StartUncompressBeside(const std::string& libraryPath,
                                                                 const std::string& compressed,
                                                                 const std::string& work, uint32_t length) {
    auto uncompress = [libraryPath, compressed, work](const std::atomic<int>* abort) {
        return bindings::CallExportStoppable<bindings::CompressFn>(abort, libraryPath, "DllCallUnCompress", true,
                                                                   compressed.c_str(), work.c_str(), 0);
    };
    return std::make_unique<bindings::CFollowingStage>(libraryPath, uncompress, length, compressed);
}

}  // namespace

void CEngineBindings::ResetEntryFileReport() {
    lastKept_ = Kept::None;
    lastFileError_ = 0;
    lastFilePath_.clear();
    lastEntryFileLength_ = -1;
}

int CEngineBindings::DecryptEntryFile(const std::string& entryName, int code, bool intoWorkFolder,
                                      bool askBeforeOverwrite) {
    return DecryptEntryFile(entryName, code, intoWorkFolder, askBeforeOverwrite, 0, nullptr);
}

// lastBytes null: the length field is read from the working file.
int CEngineBindings::DecryptEntryFile(const std::string& entryName, int code, bool intoWorkFolder,
                                      bool askBeforeOverwrite, uint32_t storedSize, const uint8_t lastBytes[4]) {
    ResetEntryFileReport();
    DropEarlyUncompress(*this);
    const EntryNameParts parts = SplitEntryName(entryName);
    if (!IsSafeEntryName(entryName) || !plat::EndsWith(parts.fileName, ENCRYPTED_SUFFIX))
        return RefuseUnsafeName(ui_, entryName);
    const std::string plainName = WithoutSuffix(parts.fileName, ENCRYPTED_SUFFIX);
    if (!IsSafeEntryName(parts.folderPart + plainName)) return RefuseUnsafeName(ui_, entryName);
    if (workFolder.empty() || (!intoWorkFolder && destinationFolder.empty()))
        return bindings::ReportFailure(ui_, Operation::DecryptEntryFile, flavour_, Outcome::CallFailed);
    const std::string work = plat::WithTrailingSeparator(workFolder);

    CDestinationFolder destination;
    if (!intoWorkFolder) {
        const int ready = OpenDestinationFor(destination, ui_, Operation::DecryptEntryFile, flavour_, destinationFolder,
                                             parts.folderPart, plainName, askBeforeOverwrite, lastKept_);
        if (ready != kGoOn) return ready;
    }

    const std::string input = work + ScopedWorkingName(*this, parts.fileName);
    uint32_t plainLength = 0;
    bool damaged = false;
    const bool lengthKnown = lastBytes && !FieldMustBeCut(storedSize);
    if (lengthKnown ? !PlaintextLengthFrom(storedSize, lastBytes, &plainLength, &damaged)
                    : !ReadPlaintextLength(input, &plainLength, &damaged)) {
        // Named as the person's file: a compressed entry's ".gz" is the format's, not the file's.
        if (damaged)
            return RefuseDamagedEntry(ui_, intoWorkFolder && plat::EndsWith(plainName, COMPRESSED_SUFFIX)
                                               ? WithoutSuffix(plainName, COMPRESSED_SUFFIX)
                                               : plainName);
        lastFileError_ = errno;
        lastFilePath_ = input;
        return kWorkingFileError;
    }

    // Failures with a system reason are kept for the pipeline as well.
    auto failed = [this](const std::string& path, int error) {
        lastFileError_ = error;
        lastFilePath_ = path;
        return bindings::ReportFailure(ui_, Operation::DecryptEntryFile, flavour_, Outcome::CallFailed,
                                       WorkingDetail(path, workFolder, error));
    };
    // The engine makes its output afresh (nothing at the name, so nothing to truncate or
    // follow) and the decrypted file stops at the stored length.
    const std::string decrypted = work + ScopedWorkingName(*this, plainName);
    if (!plat::RemoveFile(decrypted.c_str()) && errno != ENOENT) return failed(decrypted, errno);
    // A file that is to be uncompressed in the work folder next is uncompressed as it is
    // decrypted, where both steps are worth a thread each.
    std::unique_ptr<bindings::CFollowingStage> beside;
    if (bindings::kStagesOverlap && intoWorkFolder && plat::EndsWith(plainName, COMPRESSED_SUFFIX) &&
        plainLength >= bindings::kOverlapFromBytes && std::thread::hardware_concurrency() > 1)
        beside = StartUncompressBeside(LibraryPath(COMPRESSION_LIBRARY), decrypted, work, plainLength);
    // The engine ends the file at the stored length itself where it can; else it is cut.
    Outcome outcome;
    bool cutByEngine;
    {
        const bindings::ScopedThreadSetting<long long> limit(LibraryPath(ENGINE_LIBRARY), "SetOutputLimit",
                                                             plainLength, -1);
        cutByEngine = limit.Set();
        outcome = CallExport<bindings::DesCryptoFn>(LibraryPath(ENGINE_LIBRARY), "DesCrypto", true, input.c_str(),
                                                    decrypted.c_str(), static_cast<const uint8_t*>(sessionKey), code);
    }
    if (beside && outcome != Outcome::Done) beside->Stop();
    if (outcome != Outcome::Done) {
        const bindings::LastCall call = bindings::LastCallOnThisThread();
        plat::RemoveFile(decrypted.c_str());
        if (outcome == Outcome::CallFailed && call.returned == kDesCryptoInput && call.error) {
            // With the length taken from the copy, the engine is the first to read the
            // working file: one it cannot read goes up to the pipeline, as when the length
            // could not be read.
            if (lengthKnown) {
                lastFileError_ = call.error;
                lastFilePath_ = input;
                return kWorkingFileError;
            }
            return failed(input, call.error);
        }
        if (outcome == Outcome::CallFailed && call.returned == kDesCryptoOutput && call.error) return failed(work, call.error);
        return bindings::ReportFailure(ui_, Operation::DecryptEntryFile, flavour_, outcome);
    }
    if ((!cutByEngine && !SetLength(decrypted, plainLength)) || !MakeWorkingFilePrivate(decrypted)) {
        const int error = errno;
        if (beside) beside->Stop();
        plat::RemoveFile(decrypted.c_str());
        plat::RemoveFile(WithoutSuffix(decrypted, COMPRESSED_SUFFIX).c_str());
        return failed(decrypted, error);
    }
    // When the component could not follow its input, the uncompression runs as before.
    if (beside && beside->Finish(plainLength, CallCancelFlag()))
        g_early = EarlyUncompress{this, decrypted, beside->StageOutcome(), beside->StageLastCall()};

    if (intoWorkFolder) return 0;
    return PlaceInDestination(destination, static_cast<int>(Operation::DecryptEntryFile), decrypted, plainName);
}


// Uncompresses the entry's working file beside it in the work folder; the
// finished file's path in *finished (removed by the caller when not placed). 0, or the
// failure shown.
int CEngineBindings::UncompressBeside(const std::string& compressedName, std::string* finished) {
    const std::string work = plat::WithTrailingSeparator(workFolder);
    const std::string compressed = work + ScopedWorkingName(*this, compressedName);
    Outcome outcome = Outcome::Done;
    bindings::LastCall call;
    // The component names its output after its input, less ".gz".
    const std::string output = work + WithoutSuffix(plat::FileNameOf(compressed), COMPRESSED_SUFFIX);
    if (!TakeEarlyUncompress(*this, compressed, &outcome, &call)) {
        // Written straight into a file made here in the work folder, where the component
        // supports it: no temporary file renamed over the name. It is removed on failure.
        // A component without the setting renames its own file over the one made here.
        const std::string library = LibraryPath(COMPRESSION_LIBRARY);
        const int made = plat::EndsWith(compressed, COMPRESSED_SUFFIX) ? archive_io::CreateFreshFile(output) : -1;
        std::optional<bindings::ScopedThreadSetting<int>> inPlace;
        if (made >= 0 && plat::CloseFile(made)) inPlace.emplace(library, "SetOutputInPlace", 1, 0);
        outcome = CallExport<bindings::CompressFn>(library, "DllCallUnCompress", true, compressed.c_str(),
                                                   work.c_str(), 0);
        call = bindings::LastCallOnThisThread();
        if (made >= 0 && outcome != Outcome::Done) plat::RemoveFile(output.c_str());
    }
    if (outcome != Outcome::Done) {
        const bool ioFailure = outcome == Outcome::CallFailed && call.error != 0 &&
                               (call.returned == kCompressionCannotOpen || call.returned == kCompressionIo);
        if (ioFailure) {
            lastFileError_ = call.error;
            lastFilePath_ = compressed;
        }
        return bindings::ReportFailure(ui_, Operation::UncompressEntryFile, flavour_, outcome,
                                       ioFailure ? WorkingDetail(compressed, work, call.error) : std::string());
    }
    *finished = output;
    if (!MakeWorkingFilePrivate(*finished)) {
        const int error = errno;
        plat::RemoveFile(finished->c_str());
        lastFileError_ = error;
        lastFilePath_ = *finished;
        return bindings::ReportFailure(ui_, Operation::UncompressEntryFile, flavour_, Outcome::CallFailed,
                                       WorkingDetail(*finished, work, error));
    }
    return 0;
}

int CEngineBindings::UncompressEntryFile(const std::string& entryName, uint32_t flags,
                                         bool askBeforeOverwrite) {
    ResetEntryFileReport();
    const CompressedEntry entry = CheckCompressedEntry(ui_, entryName, flags);
    if (entry.plainName.empty()) return kFailed;
    if (workFolder.empty() || destinationFolder.empty())
        return bindings::ReportFailure(ui_, Operation::UncompressEntryFile, flavour_, Outcome::CallFailed);

    CDestinationFolder destination;
    const int ready = OpenDestinationFor(destination, ui_, Operation::UncompressEntryFile, flavour_, destinationFolder,
                                         entry.folderPart, entry.plainName, askBeforeOverwrite, lastKept_);
    if (ready != kGoOn) return ready;

    std::string finished;
    const int result = UncompressBeside(entry.compressedName, &finished);
    if (result != 0) return result;
    return PlaceInDestination(destination, static_cast<int>(Operation::UncompressEntryFile), finished, entry.plainName);
}

int CEngineBindings::UncompressInWorkFolder(const std::string& entryName, uint32_t flags) {
    ResetEntryFileReport();
    const CompressedEntry entry = CheckCompressedEntry(ui_, entryName, flags);
    if (entry.plainName.empty()) return kFailed;
    if (workFolder.empty())
        return bindings::ReportFailure(ui_, Operation::UncompressEntryFile, flavour_, Outcome::CallFailed);
    std::string finished;
    const int result = UncompressBeside(entry.compressedName, &finished);
    if (result != 0) return result;
    const std::string target = plat::WithTrailingSeparator(workFolder) + ScopedWorkingName(*this, entry.plainName);
    if (finished != target && !plat::ReplaceFile(finished, target)) {
        const int error = errno;
        plat::RemoveFile(finished.c_str());
        lastFileError_ = error;
        lastFilePath_ = target;
        return bindings::ReportFailure(ui_, Operation::UncompressEntryFile, flavour_, Outcome::CallFailed,
                                       WorkingDetail(target, workFolder, error));
    }
    return 0;
}

int CEngineBindings::PlaceFinishedEntry(const std::string& entryName, uint32_t flags, bool askBeforeOverwrite) {
    ResetEntryFileReport();
    DropEarlyUncompress(*this);  // an entry named ".gz" that was not compressed
    const Operation operation =
        (flags & FLAG_COMPRESSED) ? Operation::UncompressEntryFile : Operation::DecryptEntryFile;
    const EntryNameParts parts = SplitEntryName(entryName);
    const std::string plainName = DisplayName(entryName, flags);
    if (!IsSafeEntryName(entryName) || plainName.empty() || !IsSafeEntryName(parts.folderPart + plainName))
        return RefuseUnsafeName(ui_, entryName);
    if (workFolder.empty() || destinationFolder.empty())
        return bindings::ReportFailure(ui_, operation, flavour_, Outcome::CallFailed);
    CDestinationFolder destination;
    const int ready = OpenDestinationFor(destination, ui_, operation, flavour_, destinationFolder, parts.folderPart,
                                         plainName, askBeforeOverwrite, lastKept_);
    if (ready != kGoOn) return ready;
    return PlaceInDestination(destination, static_cast<int>(operation),
                              plat::WithTrailingSeparator(workFolder) + ScopedWorkingName(*this, plainName), plainName);
}

int CEngineBindings::PlaceInDestination(const CDestinationFolder& destination, int operation,
                                        const std::string& finished, const std::string& plainName) {
    const PlaceResult placed = destination.Place(finished, plainName, plat::DefaultFileMode());
    if (placed.outcome == PlaceOutcome::Placed) return 0;
    plat::RemoveFile(finished.c_str());
    if (placed.outcome == PlaceOutcome::FolderInTheWay) {
        lastKept_ = Kept::FolderInTheWay;
        return kKept;
    }
    return bindings::ReportFailure(ui_, static_cast<Operation>(operation), flavour_, Outcome::CallFailed,
                                   Detail(placed.offendingPath, placed.error));
}
