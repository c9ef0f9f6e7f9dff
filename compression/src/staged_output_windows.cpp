// staged_output.h on Windows: the temporary file is created new (never an existing one)
// and moved over the final name, replacing it, once complete.
#include "staged_output.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <bcrypt.h>

#include <utility>

#include "file_io.h"
#include "platform/paths.h"
#include "platform/widetext.h"

namespace compression {
namespace {

// Random names tried, each already taken, before creation gives up.
constexpr int kNameAttempts = 100;

// A new file "<folder>vasXXXXXX": its descriptor, and its path in tempPath; -1 on failure.
int CreateTemporaryBeside(const std::string& finalPath, std::string& tempPath) {
    // Lowercase only: names differing just in case would be the same file, so 36 letters.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";  // case-blind names
    const std::string folder = plat::FolderOf(finalPath);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        unsigned char random[6];
        // Without random bytes nothing is created and the constructor leaves fd_ at -1.
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return -1;
        std::string name = folder + "vas";
        // Each byte picks a letter by its remainder: 200 % 36 = 20, 'u'.
        for (const unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
        // CREATE_NEW fails on an existing name instead of opening it; share mode 0 keeps others
        // from opening the file while it is held.
        const HANDLE file = CreateFileW(plat::WideOf(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            // Only a taken name tries another; any other error ends with -1.
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return -1;
        }
        // On success the descriptor owns the handle, so closing the descriptor closes it.
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
        // The handle is still ours here: it is closed and the new file deleted so nothing is left
        // behind.
        if (fd < 0) {
            CloseHandle(file);
            DeleteFileW(plat::WideOf(name).c_str());
            return -1;
        }
        tempPath = name;
        return fd;
    }
    return -1;
}

}  // namespace

StagedOutput::StagedOutput(std::string finalPath) : finalPath_(std::move(finalPath)) {
    fd_ = CreateTemporaryBeside(finalPath_, tempPath_);
}

StagedOutput::StagedOutput(std::string finalPath, NewFileMode) : finalPath_(std::move(finalPath)) {
    fd_ = CreateTemporaryBeside(finalPath_, tempPath_);
}

StagedOutput::StagedOutput(std::string finalPath, InPlace) : finalPath_(std::move(finalPath)) { OpenExisting(true); }

StagedOutput::StagedOutput(std::string finalPath, Overwrite) : finalPath_(std::move(finalPath)) {
    OpenExisting(false);
}

void StagedOutput::OpenExisting(bool cut) {
    // FILE_SHARE_READ lets another reader follow the file as it grows;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which the attribute check below then
    // rejects; TRUNCATE_EXISTING empties the file when cut.
    const HANDLE file = CreateFileW(plat::WideOf(finalPath_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    cut ? TRUNCATE_EXISTING : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info;
    // Accepts only a disk file that is neither a folder nor a reparse point.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(file);
        return;
    }
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    // oldLength_ joins the two 32-bit size halves: high 1, low 16 gives 4294967312.
    if (fd_ < 0) CloseHandle(file);
    else if (!cut) oldLength_ = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

StagedOutput::~StagedOutput() { Discard(); }

bool StagedOutput::Write(const unsigned char* data, size_t size) {
    if (fd_ < 0 || !WriteAll(fd_, data, size)) return false;
    written_ += static_cast<long long>(size);
    return true;
}

bool StagedOutput::Commit(mode_t /*mode: the folder's access applies*/) { return CommitAsCreated(); }

bool StagedOutput::CommitAsCreated() {
    if (fd_ < 0) return false;
    // Overwrite leaves old bytes past what was written; _chsize_s cuts them off.
    if (oldLength_ > written_ && _chsize_s(fd_, written_) != 0) return false;
    const int fd = std::exchange(fd_, -1);
    if (_close(fd) != 0) return false;
    if (tempPath_.empty()) return true;  // written in place
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk.
    if (!MoveFileExW(plat::WideOf(tempPath_).c_str(), plat::WideOf(finalPath_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    tempPath_.clear();
    return true;
}

void StagedOutput::Discard() {
    // Closing the descriptor releases the handle, which the temporary's share mode 0 needs before
    // DeleteFileW can remove it.
    if (fd_ >= 0) _close(std::exchange(fd_, -1));
    if (!tempPath_.empty()) {
        DeleteFileW(plat::WideOf(tempPath_).c_str());
        tempPath_.clear();
    }
}

}  // namespace compression
