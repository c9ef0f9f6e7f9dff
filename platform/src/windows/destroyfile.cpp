// platform/destroyfile.h on Windows. The file is opened by a handle that never follows a
// reparse point and shares neither writing nor deletion, so no one can change or rename it
// while it is checked, overwritten and cut; its removal goes through that same handle
// (delete disposition), so a name swapped meanwhile cannot take it. Files carry no owner
// the program checks here: the folder's access rules decide who may open them for writing.
#include "platform/destroyfile.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/heldfolder.h"
#include "platform/paths.h"
#include "platform/widetext.h"
#include "platform/windowserror.h"

namespace plat {
namespace {

DestroyResult Result(DestroyOutcome outcome, int error = 0) { return DestroyResult{outcome, error, false}; }

bool SetEnd(HANDLE file, int64_t length) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
}

bool ZeroWhole(HANDLE file, int64_t size) {
    static const char zeros[64 * 1024] = {};
    for (int64_t at = 0; at < size;) {
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(static_cast<uint64_t>(at));
        where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(at) >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<int64_t>(size - at, sizeof zeros));
        DWORD written = 0;
        if (!WriteFile(file, zeros, chunk, &written, &where) || written == 0) return false;
        at += written;
    }
    return true;
}

bool Overwrite(HANDLE file, int64_t size) {
    return ZeroWhole(file, size) && FlushFileBuffers(file) && SetEnd(file, 0) && SetEnd(file, 1000) &&
           SetEnd(file, 0) && SetEnd(file, 1000) && FlushFileBuffers(file);
}

bool RemoveThroughHandle(HANDLE file) {
    FILE_DISPOSITION_INFO remove{TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove) != 0;
}

// Closes the descriptor (and its handle) on every path.
struct HeldFile {
    int fd = -1;
    ~HeldFile() {
        if (fd >= 0) _close(fd);
    }
    HANDLE Handle() const { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }
};

DestroyOutcome MissingOrFailed(int error) {
    return error == ENOENT ? DestroyOutcome::Missing : DestroyOutcome::Failed;
}

}  // namespace

DestroyResult DestroyFileByIdentity(const std::string& path, const FileIdentity& archived) {
    if (path.empty() || IsFolderSeparator(path.back())) return Result(DestroyOutcome::Missing, ENOENT);
    const PathParts parts = SplitPath(path);
    // The folder the person named may itself be reached through links; below it, nothing is.
    const int heldFolder = HoldFolder(parts.folder.empty() ? "." : parts.folder, true);
    if (heldFolder < 0) return Result(MissingOrFailed(errno), errno);
    HeldFile folder{heldFolder};
    const std::string folderPath = PathOfHeldFolder(folder.fd);
    if (folderPath.empty()) return Result(DestroyOutcome::Failed, EIO);
    const std::wstring wide = WideOf(folderPath + parts.name);
    if (wide.empty()) return Result(DestroyOutcome::Missing, ENOENT);

    const HANDLE opened = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const int error = ErrnoOfLastError();
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
            return Result(DestroyOutcome::NotRegularFile);
        return Result(MissingOrFailed(error), error);
    }
    HeldFile file{_open_osfhandle(reinterpret_cast<intptr_t>(opened), _O_BINARY)};
    if (file.fd < 0) {
        CloseHandle(opened);
        return Result(DestroyOutcome::Failed, EMFILE);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(opened, &info)) return Result(DestroyOutcome::Failed, ErrnoOfLastError());
    if (GetFileType(opened) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return Result(DestroyOutcome::NotRegularFile);
    if (IdentityOfDescriptor(file.fd) != archived) return Result(DestroyOutcome::Changed);

    if (info.nNumberOfLinks > 1) {
        // Other names share the data: it stays, only this name goes.
        if (!RemoveThroughHandle(opened)) return Result(DestroyOutcome::Failed, ErrnoOfLastError());
        return Result(DestroyOutcome::OtherLinksRemain);
    }

    // From here a failure leaves a file under the name that is no longer the original.
    auto alteredFailure = [](int error) { return DestroyResult{DestroyOutcome::Failed, error, true}; };
    const int64_t size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    if (!Overwrite(opened, size)) return alteredFailure(ErrnoOfLastError());
    if (!RemoveThroughHandle(opened)) return alteredFailure(ErrnoOfLastError());
    if (_close(file.fd) != 0) {
        file.fd = -1;
        return alteredFailure(errno);
    }
    file.fd = -1;
    return Result(DestroyOutcome::Destroyed);
}

}  // namespace plat
