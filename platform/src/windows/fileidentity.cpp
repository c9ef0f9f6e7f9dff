// platform/fileidentity.h on Windows: the volume's serial number and the file's index on it
// stand for device and inode.
#include "platform/fileidentity.h"

#include <io.h>
#include <windows.h>

#include "platform/widetext.h"

namespace plat {
namespace {

// 100-nanosecond ticks from 1601 to 1970.
constexpr int64_t kTicksTo1970 = 116444736000000000LL;

FileIdentity IdentityOf(HANDLE file) {
    FileIdentity identity;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) return identity;
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                               info.ftLastWriteTime.dwLowDateTime);
    identity.modifiedNs = (ticks - kTicksTo1970) * 100;
    return identity;
}

}  // namespace

FileIdentity IdentityOfPath(const std::string& path) {
    const std::wstring wide = WideOf(path);
    if (wide.empty()) return FileIdentity();
    // No access to the data is asked for: a file open elsewhere without sharing still answers.
    const HANDLE file =
        CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileIdentity();
    const FileIdentity identity = IdentityOf(file);
    CloseHandle(file);
    return identity;
}

FileIdentity IdentityOfDescriptor(int fd) {
    const intptr_t handle = _get_osfhandle(fd);
    if (handle == -1) return FileIdentity();
    return IdentityOf(reinterpret_cast<HANDLE>(handle));
}

}  // namespace plat
