/*
 * Translates Windows error codes into errno values, so platform calls report the same reasons as
 * on other systems.
 */
#include "systemerror.h"

#include <errno.h>

namespace plat {

int ErrnoOf(DWORD windowsError) {
    switch (windowsError) {
        case ERROR_SUCCESS: return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        // Missing files, folders, drives and network paths all read as ENOENT.
        case ERROR_BAD_PATHNAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER: return EINVAL;
        case ERROR_CANT_ACCESS_FILE:
        // A name that cannot be resolved is reported as ELOOP, the same errno HoldFolder uses for
        // refused links.
        case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
        // Any code not listed, including unknown ones, becomes EIO.
        default: return EIO;
    }
}

bool FailedWithLastError() {
    errno = ErrnoOf(GetLastError());
    return false;
}

}  // namespace plat
