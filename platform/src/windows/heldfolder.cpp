/*
 * Gives the platform layer Windows folder handles that behave like POSIX descriptors. HoldFolder
 * opens a folder, refuses links and non-folders, and wraps the handle in a C runtime descriptor.
 * PathOfHeldFolder turns such a descriptor back into the folder's current path through that same
 * handle. FinalPathOf resolves only reparse points, and RemoveUnlessHeld deletes a plain file only
 * when nobody else has it open. Failures leave POSIX errno values, mostly through
 * FailedWithLastError.
 */
#include "platform/heldfolder.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/paths.h"
#include "platform/widetext.h"
#include "systemerror.h"

namespace plat {

namespace {

// Strips the long-path prefix the system adds: "\\?\UNC\srv\share" becomes "\\srv\share" and
// "\\?\C:\x" becomes "C:\x".
std::string WithoutLongPrefix(std::string path) {
    if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + path.substr(8);
    if (path.compare(0, 4, "\\\\?\\") == 0) return path.substr(4);
    return path;
}

std::string FinalPathOfHandle(HANDLE handle) {
    // With no buffer the call returns the length needed, terminator included. The second call
    // returns the length written without it, so a result not below the first means the path grew
    // in between.
    const DWORD length = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::string();
    std::wstring wide(length, L'\0');
    const DWORD written = GetFinalPathNameByHandleW(handle, wide.data(), length, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (written == 0 || written >= length) return std::string();
    wide.resize(written);
    return WithoutLongPrefix(Utf8Of(wide));
}

}  // namespace

int HoldFolder(const std::string& path, bool followLink) {
    const std::wstring wide = WideOf(path);
    if (wide.empty()) {
        errno = path.empty() ? ENOENT : EINVAL;
        return -1;
    }
    // Folders open only with backup semantics. Without followLink the link itself is opened, so it
    // can be refused below.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Delete sharing is withheld, so while the folder is held nobody else can open it to rename or
    // delete it.
    const HANDLE folder = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        FailedWithLastError();
        // When a link was opened as itself and refused, the errno is ELOOP rather than the
        // system's reason.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (!followLink && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            errno = ELOOP;
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info;
    int refusal = 0;
    // Checked on the handle, not the path, so the answer is about the very folder that is held.
    if (!GetFileInformationByHandle(folder, &info)) refusal = EIO;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) refusal = ELOOP;
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) refusal = ENOTDIR;
    if (refusal) {
        CloseHandle(folder);
        errno = refusal;
        return -1;
    }
    // On success the descriptor owns the handle, and closing it closes the handle. On failure the
    // handle is still ours to close.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(folder), _O_RDONLY | _O_NOINHERIT);
    if (fd < 0) {
        CloseHandle(folder);
        errno = EMFILE;
    }
    return fd;
}

std::string PathOfHeldFolder(int folder) {
    const intptr_t handle = _get_osfhandle(folder);
    if (handle == -1) return std::string();
    const std::string path = FinalPathOfHandle(reinterpret_cast<HANDLE>(handle));
    return path.empty() ? path : WithTrailingSeparator(path);
}

std::string FinalPathOf(const std::string& path) {
    const std::wstring wide = WideOf(path);
    if (wide.empty()) return path;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Only links are resolved. A plain path, or any failure along the way, gives back the path as
    // given.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    const HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    const std::string final = FinalPathOfHandle(file);
    CloseHandle(file);
    return final.empty() ? path : final;
}

bool RemoveUnlessHeld(const std::string& path, bool singleLink) {
    // Removed when closed.
    const HANDLE file = CreateFileW(WideOf(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // Share mode 0 makes the open fail while anyone else has the file open, and then nothing is
    // deleted.
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    // With singleLink, a file that other hard links still name is kept. Folders and links are
    // never deleted here.
    const bool plainFile = GetFileInformationByHandle(file, &info) && (!singleLink || info.nNumberOfLinks == 1) &&
                           !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    if (!plainFile) {
        // Keeps what is not a plain file: the deletion is called off before the close.
        FILE_DISPOSITION_INFO keep{FALSE};
        SetFileInformationByHandle(file, FileDispositionInfo, &keep, sizeof keep);
    }
    CloseHandle(file);
    return plainFile;
}

}  // namespace plat
