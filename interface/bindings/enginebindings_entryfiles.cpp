// Creation side of the entry files: encrypting and compressing a row's working file into
// the work folder.
#include <errno.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

#include "bindings/enginebindings.h"
#include "bindings/enginebindings_calls.h"
#include "bindings/followingstage.h"
#include "bindings/privatefiles.h"
#include "bindings/scopedworkingfolder.h"
#include "bindings/workfolder.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/openfile.h"
#include "platform/paths.h"
#include "platform/systemreason.h"
#include "archive/entryname.h"
#include "archive/sefileinfo.h"
#include "archive/selfextractor.h"
#include "archive/selfextractor_io.h"

using bindings::CallExport;
using bindings::Operation;
using bindings::Outcome;

namespace {

// The short name a long-named file is compressed under.
constexpr char LONG_NAME_INPUT[] = "~long-input";
constexpr unsigned kWorkingFileMode = 0600;

// The name of a file's compressed working file: its name and ".gz", after the row's prefix
// when there is one; a short name where the whole does not fit a file name.
std::string CompressedWorkingName(const std::string& prefix, const std::string& name) {
    const std::string plain = name + COMPRESSED_SUFFIX;
    if (prefix.empty() && WorkingFileName(plain) == plain) return plain;
    const bool fits = prefix.size() + plain.size() <= MAX_FILE_NAME_BYTES;
    return prefix + (fits ? name : std::string(LONG_NAME_INPUT)) + COMPRESSED_SUFFIX;
}

// Makes an empty working file at path (owner-only, never through a link), in place of one
// an earlier attempt left there. False with errno set.
bool MakeEmptyWorkingFile(const std::string& path) {
    const int fd = archive_io::CreateFreshFile(path, kWorkingFileMode);
    return fd >= 0 && plat::CloseFile(fd);
}

// Operation code for encryption; the bits are tested in this order. 0 when none is set.
int EncryptionCode(uint32_t flags) {
    if (flags & FLAG_DES) return 1;
    if (flags & FLAG_DESX) return 3;
    if (flags & FLAG_3DES) return 5;
    if (flags & FLAG_2DES) return 7;
    return 0;
}

// The reason a row's file could not be made: a write that found no room names the work
// folder the person can free (the same text whichever row and thread met it), anything
// else the file the call was about.
std::string RowDetail(const std::string& path, const std::string& workFolder, int error) {
    if (error == 0) return std::string();
    return plat::WithSystemReason(IsFolderFullError(error) ? EnclosingWorkFolder(workFolder) : path, error);
}

bool ValidRow(const std::vector<std::string>& sourcePaths, int row) {
    return row >= 0 && static_cast<size_t>(row) < sourcePaths.size();
}

// The file's length once value is appended; -1 with errno set on a failure.
int64_t AppendLittleEndian32(const std::string& path, uint32_t value) {
    const int fd = plat::OpenExistingFile(path, plat::FileAccess::Append);
    if (fd < 0) return -1;
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    const bool written = plat::WriteAll(fd, bytes, sizeof bytes);
    const int64_t length = written ? plat::LengthOf(fd) : -1;
    const int error = errno;
    const bool closed = plat::CloseFile(fd);
    if (length < 0) errno = error ? error : EIO;
    return closed ? length : -1;
}

// The folder a row's files go to exists: made here unless this thread's working-folder
// scope made it.
void EnsureFolder(const std::string& folder) {
    if (!IsFolderMadeByScope(folder)) plat::CreateFolderTree(folder);
}

// The working file a row's file is encrypted into: the row's prefix and the file's name.
std::string EncryptedOutputFor(const CEngineBindings& engine, const std::string& folder, const std::string& path) {
    // A row's compressed working file already carries the row's prefix.
    const std::string prefix = WorkingNamePrefix(engine);
    std::string name = plat::FileNameOf(path);
    if (!prefix.empty() && path == folder + name && name.compare(0, prefix.size(), prefix) == 0)
        name.erase(0, prefix.size());
    return folder + (prefix.empty() ? WorkingFileName(name + ENCRYPTED_SUFFIX)
                                    : RowWorkingName(prefix, name + ENCRYPTED_SUFFIX));
}

// The compressed working file the last CompressEntryFile on this thread made, its length and
// the encrypted working file it becomes.
struct MadeFile {
    const CEngineBindings* owner = nullptr;
    std::string path;
    int64_t length = -1;
    std::string encrypted;
};
thread_local MadeFile g_made;

// A row that is encrypted next is compressed into a working file its thread keeps for such
// rows (in the work folder, beside the rows' files), rewritten row after row: no file is made
// and removed for each row. The work folder's clearing removes it.
struct CompressedScratch {
    const CEngineBindings* owner = nullptr;
    std::string folder;
    std::string path;
};
thread_local CompressedScratch g_scratch;
std::atomic<int> g_scratchCount{0};

// This thread's compressed scratch file in folder: the one it kept, or a new one made empty
// ("" with errno set when it cannot be made).
std::string CompressedScratchIn(const CEngineBindings& owner, const std::string& folder) {
    if (g_scratch.owner == &owner && g_scratch.folder == folder) return g_scratch.path;
    g_scratch = CompressedScratch{};
    const std::string path = folder + "c" + std::to_string(g_scratchCount++) + "~compressed.gz";
    if (!MakeEmptyWorkingFile(path)) return std::string();
    g_scratch = CompressedScratch{&owner, folder, path};
    return path;
}

// ---- a row's file encrypted while it is compressed ----
// Told the row's encryption beforehand (bindings::EncryptWhileCompressing), CompressEntryFile
// has the component write its output in place while the engine follows it on a second
// thread; the engine's outcome waits for EncryptEntryFile on this thread. Windows keeps
// the two steps one after the other (bindings::kStagesOverlap).

struct NextEncryption {
    const CEngineBindings* owner = nullptr;
    uint32_t flags = 0;
};
thread_local NextEncryption g_next;

// The outcome of an encryption that ran beside the compression of its input.
struct EarlyEncryption {
    const CEngineBindings* owner = nullptr;
    std::string input;   // the compressed working file
    std::string output;  // the encrypted working file
    int code = 0;
    Outcome outcome = Outcome::Done;
    bindings::LastCall call;
};
thread_local EarlyEncryption g_early;

// Drops this thread's early outcome, and the file it made when nothing took it.
void DropEarlyEncryption(const CEngineBindings& owner) {
    if (g_early.owner != &owner) return;
    if (g_early.outcome == Outcome::Done) plat::RemoveFile(g_early.output.c_str());
    g_early = EarlyEncryption{};
}

// Runs DesCrypto on input (into output) on its own thread, following input while the
// component writes it on the calling thread.
std::unique_ptr<bindings::CFollowingStage> StartEncryptionBeside(const std::string& libraryPath,
                                                                 const std::string& input, const std::string& output,
                                                                 const uint8_t* key, int code) {
    auto encrypt = [libraryPath, input, output, key, code](const std::atomic<int>* abort) {
        return bindings::CallExportStoppable<bindings::DesCryptoFn>(abort, libraryPath, "DesCrypto", true,
                                                                    input.c_str(), output.c_str(), key, code);
    };
    return std::make_unique<bindings::CFollowingStage>(libraryPath, encrypt, -1, std::string());
}

}  // namespace

namespace bindings {

void EncryptWhileCompressing(const CEngineBindings& engine, uint32_t flags) {
    g_next = EncryptionCode(flags) != 0 ? NextEncryption{&engine, flags} : NextEncryption{};
}

void ForgetCompressedScratch() { g_scratch = CompressedScratch{}; }

}  // namespace bindings

int CEngineBindings::EncryptEntryFile(const std::string& path, uint32_t flags,
                                      std::vector<std::string>& sourcePaths, int row) {
    ResetEntryFileReport();
    const MadeFile made = std::exchange(g_made, MadeFile{});
    const int code = EncryptionCode(flags);
    if (code == 0 || !ValidRow(sourcePaths, row)) {
        ui_.MessageBox("Internal Error:Invalid Option", "", MsgButtons::Ok, MsgIcon::None);
        return -1;
    }
    // A working file just compressed here is as long as the component said.
    const bool justCompressed = made.owner == this && made.path == path;
    const int64_t length = justCompressed ? made.length : plat::FileSize(path);
    if (length > static_cast<int64_t>(MAX_STORED_VALUE)) {
        ui_.MessageBox("File is too large for an archive:\n" + path, "", MsgButtons::Ok, MsgIcon::Stop);
        return -1;
    }
    if (workFolder.empty())
        return bindings::ReportFailure(ui_, Operation::EncryptEntryFile, flavour_, Outcome::CallFailed);
    const std::string folder = plat::WithTrailingSeparator(workFolder);
    EnsureFolder(folder);
    const std::string output = justCompressed ? made.encrypted : EncryptedOutputFor(*this, folder, path);

    // Encrypted already while it was compressed, or now.
    Outcome outcome = Outcome::Done;
    bindings::LastCall call;
    if (g_early.owner == this && g_early.input == path && g_early.output == output && g_early.code == code) {
        outcome = g_early.outcome;
        call = g_early.call;
        g_early = EarlyEncryption{};
    } else {
        DropEarlyEncryption(*this);
        outcome = CallExport<bindings::DesCryptoFn>(LibraryPath(ENGINE_LIBRARY), "DesCrypto", true, path.c_str(),
                                                    output.c_str(), static_cast<const uint8_t*>(sessionKey), code);
        call = bindings::LastCallOnThisThread();
    }
    if (outcome != Outcome::Done) {
        // -3: the file could not be read; -4: the working file could not be written.
        std::string detail;
        if (outcome == Outcome::CallFailed && call.error != 0 && (call.returned == -3 || call.returned == -4)) {
            lastFileError_ = call.error;
            lastFilePath_ = call.returned == -3 ? path : folder;
            detail = RowDetail(lastFilePath_, folder, call.error);
        }
        return bindings::ReportFailure(ui_, Operation::EncryptEntryFile, flavour_, outcome, detail);
    }

    // The entry file is the ciphertext followed by the plaintext length.
    errno = 0;
    const int64_t entryLength = length < 0 ? -1 : AppendLittleEndian32(output, static_cast<uint32_t>(length));
    if (entryLength < 0 || !MakeWorkingFilePrivate(output)) {
        lastFileError_ = errno;
        lastFilePath_ = folder;
        return bindings::ReportFailure(ui_, Operation::EncryptEntryFile, flavour_, Outcome::CallFailed,
                                       RowDetail(folder, folder, lastFileError_));
    }
    sourcePaths[static_cast<size_t>(row)] = output;
    lastEntryFileLength_ = entryLength;
    return 0;
}

int CEngineBindings::CompressEntryFile(const std::string& path, std::vector<std::string>& sourcePaths,
                                       int row) {
    ResetEntryFileReport();
    g_made = MadeFile{};
    if (!ValidRow(sourcePaths, row)) {
        ui_.MessageBox("Internal Error:Invalid Option", "", MsgButtons::Ok, MsgIcon::None);
        return -1;
    }
    if (workFolder.empty())
        return bindings::ReportFailure(ui_, Operation::CompressEntryFile, flavour_, Outcome::CallFailed);
    const std::string folder = plat::WithTrailingSeparator(workFolder);
    EnsureFolder(folder);

    // Told that the row is encrypted next, a large file is encrypted as it is compressed: the
    // engine follows the working file while the component writes it.
    const NextEncryption next = std::exchange(g_next, NextEncryption{});
    DropEarlyEncryption(*this);
    const bool encryptedNext = next.owner == this;
    const bool overlap = bindings::kStagesOverlap && encryptedNext &&
                         plat::FileSize(path) >= bindings::kOverlapFromBytes && std::thread::hardware_concurrency() > 1;
    // The row's compressed working file: the row's prefix and the file's name, or a short
    // name where that leaves no room for ".gz". Made here (empty, for the engine to follow),
    // then written by the component. Another row encrypted next is compressed into this
    // thread's scratch file and only its encrypted file is named after the row.
    const std::string rowCompressed =
        folder + CompressedWorkingName(WorkingNamePrefix(*this), plat::FileNameOf(path));
    const std::string encrypted = EncryptedOutputFor(*this, folder, rowCompressed);
    const bool scratch = encryptedNext && !overlap;
    const std::string compressed = scratch ? CompressedScratchIn(*this, folder) : rowCompressed;
    if (compressed.empty() || (!scratch && !MakeEmptyWorkingFile(compressed))) {
        lastFileError_ = errno;
        lastFilePath_ = folder;
        return bindings::ReportFailure(ui_, Operation::CompressEntryFile, flavour_, Outcome::CallFailed,
                                       RowDetail(folder, folder, lastFileError_));
    }
    std::unique_ptr<bindings::CFollowingStage> beside;
    if (overlap)
        beside = StartEncryptionBeside(LibraryPath(ENGINE_LIBRARY), compressed, encrypted,
                                       static_cast<const uint8_t*>(sessionKey), EncryptionCode(next.flags));
    long long compressedLength = -1;
    const Outcome outcome = CallExport<bindings::CompressIntoFn>(LibraryPath(COMPRESSION_LIBRARY),
                                                                 "DllCallCompressInto", true, path.c_str(),
                                                                 compressed.c_str(), &compressedLength);
    if (beside) {
        if (outcome == Outcome::Done) {
            if (beside->Finish(compressedLength, CallCancelFlag()))
                g_early = EarlyEncryption{this, compressed, encrypted, EncryptionCode(next.flags),
                                          beside->StageOutcome(), beside->StageLastCall()};
        } else {
            beside->Stop();
        }
    }
    if (outcome != Outcome::Done) {
        // -1: cannot open (the file, or the working file); -3: a read or write failed.
        const bindings::LastCall call = bindings::LastCallOnThisThread();
        if (!scratch) plat::RemoveFile(compressed.c_str());
        std::string detail;
        if (outcome == Outcome::CallFailed && call.error != 0 && (call.returned == -1 || call.returned == -3)) {
            lastFileError_ = call.error;
            lastFilePath_ = path;
            detail = RowDetail(path, folder, call.error);
        }
        return bindings::ReportFailure(ui_, Operation::CompressEntryFile, flavour_, outcome, detail);
    }
    sourcePaths[static_cast<size_t>(row)] = compressed;
    lastEntryFileLength_ = compressedLength;
    g_made = MadeFile{this, compressed, compressedLength, encrypted};
    return 0;
}
