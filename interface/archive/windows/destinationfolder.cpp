// archive/destinationfolder.h on Windows. Each folder below the destination is held
// (plat::HoldFolder: opened without following a reparse point, without delete sharing), so
// the path built on the held folder's own path reaches a name inside it. A finished file is
// moved in by MoveFileExW, which replaces a link at the name and never follows it; across
// volumes it is copied into a new file under a hidden name, opened without sharing for the
// whole copy, and renamed over the name.
#include "archive/destinationfolder.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#undef ReplaceFile

#include <mutex>
#include <set>

#include "archive/archivefolder.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/heldfolder.h"
#include "platform/openfile.h"
#include "platform/paths.h"
#include "platform/widetext.h"
#include "platform/windowserror.h"

namespace {

// Folders swept by this process already, by their own paths.
std::mutex g_sweptMutex;
std::set<std::string> g_swept;

DWORD AttributesOf(const std::string& path) {
    const std::wstring wide = plat::WideOf(path);
    return wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
}

}  // namespace

void ForgetSweptFolders() {
    std::lock_guard<std::mutex> lock(g_sweptMutex);
    g_swept.clear();
}

int SweepPartialCopies(int folder) {
    const std::string path = plat::PathOfHeldFolder(folder);
    if (path.empty()) return 0;
    {
        std::lock_guard<std::mutex> lock(g_sweptMutex);
        if (!g_swept.insert(path).second) return 0;
    }
    int removed = 0;
    for (const plat::FolderEntry& entry : plat::FolderEntries(path)) {
        const std::string& name = entry.name;
        if (!IsPartialCopyName(name)) continue;
        if (plat::RemoveUnlessHeld(path + name, true)) ++removed;
    }
    return removed;
}

int CopyDescriptorContents(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        const int got = _read(from, buffer, sizeof buffer);
        if (got == 0) return 0;
        if (got < 0) return errno;
        if (!plat::WriteAll(to, buffer, static_cast<size_t>(got))) return errno ? errno : EIO;
    }
}

const char kRelativeFolderSeparators[] = "/\\";

int OpenChosenFolder(const std::string& path) { return plat::HoldFolder(path, true); }

int OpenFolderBelow(int parent, const std::string& name, bool create, bool* link) {
    *link = false;
    const std::string inside = plat::PathOfHeldFolder(parent) + name;
    int next = plat::HoldFolder(inside, false);
    if (next < 0 && errno == ENOENT && create) {
        const std::wstring wide = plat::WideOf(inside);
        if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            errno = plat::ErrnoOfLastError();
            return -1;
        }
        next = plat::HoldFolder(inside, false);
    }
    if (next < 0) *link = errno == ELOOP;
    return next;
}

NameState CDestinationFolder::StateOf(const std::string& fileName) const {
    if (fd_ < 0) return NameState::Nothing;
    const DWORD attributes = AttributesOf(plat::PathOfHeldFolder(fd_) + fileName);
    if (attributes == INVALID_FILE_ATTRIBUTES) return NameState::Nothing;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    return folder ? NameState::Folder : NameState::Other;
}

PlaceResult CDestinationFolder::CopyIn(int from, const std::string& fileName, mode_t) const {
    const std::string target = PathOf(fileName);
    if (fd_ < 0) return PlaceResultOf(PlaceOutcome::Failed, target, EBADF);
    if (StateOf(fileName) == NameState::Folder) return PlaceResultOf(PlaceOutcome::FolderInTheWay, target);
    const std::string folder = plat::PathOfHeldFolder(fd_);
    if (folder.empty()) return PlaceResultOf(PlaceOutcome::Failed, target, EIO);
    // The copy is made under a recognisable hidden name, held without sharing while it is
    // written (which keeps the next sweep off it) and renamed by its handle.
    std::string temporary;
    HANDLE out = INVALID_HANDLE_VALUE;
    for (int attempt = 0; out == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = PartialCopyName(fileName);
        out = CreateFileW(plat::WideOf(folder + temporary).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (out == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || attempt == 100))
            return PlaceResultOf(PlaceOutcome::Failed, target, plat::ErrnoOfLastError());
    }
    const int outFd = _open_osfhandle(reinterpret_cast<intptr_t>(out), _O_BINARY);
    if (outFd < 0) {
        CloseHandle(out);
        return PlaceResultOf(PlaceOutcome::Failed, target, EMFILE);
    }
    int error = CopyDescriptorContents(from, outFd);
    if (!error && !plat::SyncFile(outFd)) error = errno;
    if (!error) {
        const std::wstring wideTarget = plat::WideOf(folder + fileName);
        std::string storage(sizeof(FILE_RENAME_INFO) + wideTarget.size() * sizeof(wchar_t), '\0');
        FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = static_cast<DWORD>(wideTarget.size() * sizeof(wchar_t));
        wideTarget.copy(rename->FileName, wideTarget.size());
        if (!SetFileInformationByHandle(out, FileRenameInfo, rename, static_cast<DWORD>(storage.size()))) {
            error = plat::ErrnoOfLastError();
            if (StateOf(fileName) == NameState::Folder) error = EISDIR;
        }
    }
    if (error) {
        FILE_DISPOSITION_INFO remove{TRUE};
        SetFileInformationByHandle(out, FileDispositionInfo, &remove, sizeof remove);
    }
    if (_close(outFd) != 0 && !error) error = errno;
    if (!error) return PlaceResultOf(PlaceOutcome::Placed);
    if (error == EISDIR) return PlaceResultOf(PlaceOutcome::FolderInTheWay, target);
    return PlaceResultOf(PlaceOutcome::Failed, target, error);
}

PlaceResult CDestinationFolder::Place(const std::string& finishedPath, const std::string& fileName, mode_t mode) const {
    const std::string target = PathOf(fileName);
    if (fd_ < 0) return PlaceResultOf(PlaceOutcome::Failed, target, EBADF);
    if (StateOf(fileName) == NameState::Folder) return PlaceResultOf(PlaceOutcome::FolderInTheWay, target);
    const std::string folder = plat::PathOfHeldFolder(fd_);
    if (folder.empty()) return PlaceResultOf(PlaceOutcome::Failed, target, EIO);
    // The finished file lies in the private work folder: its name is safe to use. The move
    // replaces whatever has the name, a link included, and never follows it.
    const std::wstring wideFrom = plat::WideOf(finishedPath);
    const std::wstring wideTo = plat::WideOf(folder + fileName);
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return PlaceResultOf(PlaceOutcome::Placed);
    const int error = plat::ErrnoOfLastError();
    if (StateOf(fileName) == NameState::Folder) return PlaceResultOf(PlaceOutcome::FolderInTheWay, target);
    if (error != EXDEV) return PlaceResultOf(PlaceOutcome::Failed, target, error);
    const int finished = plat::OpenExistingFile(finishedPath, plat::FileAccess::Read);
    if (finished < 0) return PlaceResultOf(PlaceOutcome::Failed, finishedPath, errno);
    const PlaceResult copied = CopyIn(finished, fileName, mode);
    _close(finished);
    if (copied.outcome == PlaceOutcome::Placed) plat::RemoveFile(finishedPath.c_str());
    return copied;
}
