// platform/files.h on Windows. Reparse points (links, junctions) are removed, never
// followed, when a folder tree is removed. Files get their access from their folder:
// there are no modes to give.
#include "platform/files.h"

#include <errno.h>
#include <windows.h>
// windows.h's names for its own wide calls would hide ours.
#undef ReplaceFile

#include "platform/paths.h"
#include "platform/widetext.h"
#include "platform/windowserror.h"

namespace plat {

namespace {

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// A path that cannot be converted counts as having no attributes, so the existence checks answer
// false.
DWORD AttributesOf(const std::string& path) {
    const std::wstring wide = WideOf(path);
    return wide.empty() ? kNoAttributes : GetFileAttributesW(wide.c_str());
}

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && IsFolderSeparator(path.back()) && path[path.size() - 2] != ':') path.pop_back();
    return path;
}

}  // namespace

bool FileExists(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    // Anything without the folder attribute counts as a file; the attributes are those of the name
    // itself.
    return attributes != kNoAttributes && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns -1 when the path cannot be converted or queried.
int64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const std::wstring wide = WideOf(path);
    if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Tries to create the folder directly, and only when the parent is missing recurses on the part
// before the last separator and tries again. For "a\b\c" with only "a" present, it creates "a\b"
// then "a\b\c". An existing folder counts as success; an existing file under the name does not.
bool CreateFolderTree(const std::string& path) {
    const std::string folder = WithoutTrailingSeparators(path);
    if (folder.empty()) return false;
    const std::wstring wide = WideOf(folder);
    if (wide.empty()) return false;
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return FolderExists(folder);
    if (error != ERROR_PATH_NOT_FOUND) return false;
    const auto slash = LastFolderSeparator(folder);
    // Stops at a path with no parent to create, such as a bare name or one whose only separator is
    // at the start.
    if (slash == std::string::npos || slash == 0) return false;
    if (!CreateFolderTree(folder.substr(0, slash))) return false;
    // Another creator may make the folder between the two calls; an existing folder then still
    // counts as success.
    return CreateDirectoryW(wide.c_str(), nullptr) || (GetLastError() == ERROR_ALREADY_EXISTS && FolderExists(folder));
}

namespace {

// Removes one entry: a file, a link to anything (the link itself), or a real folder with
// everything in it.
bool RemoveEntry(const std::wstring& path, DWORD attributes) {
    // The read-only attribute would make deletion fail, so it is cleared first.
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(path.c_str()) != 0;
    // A link or junction to a folder is removed as an entry; what it points to is left alone.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveDirectoryW(path.c_str()) != 0;
    // Failures below are recorded but do not stop the walk, so as much as possible is removed.
    bool emptied = true;
    WIN32_FIND_DATAW entry;
    const HANDLE search =
        FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            if (!RemoveEntry(path + L"\\" + name, entry.dwFileAttributes)) emptied = false;
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    // Succeeds only when the folder itself and every entry below it were removed.
    return RemoveDirectoryW(path.c_str()) != 0 && emptied;
}

}  // namespace

bool RemoveFolderTree(const std::string& path) {
    const std::string target = WithoutTrailingSeparators(path);
    if (target.empty()) return false;
    const std::wstring wide = WideOf(target);
    if (wide.empty()) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A path that is already absent counts as removed; other failures give false.
    if (attributes == kNoAttributes) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return RemoveEntry(wide, attributes);
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = WideOf(from);
    const std::wstring wideTo = WideOf(to);
    if (wideFrom.empty() || wideTo.empty()) {
        errno = EINVAL;
        return false;
    }
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite the target, and MOVEFILE_WRITE_THROUGH
    // returns only once the move has been flushed to disk.
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    errno = ErrnoOfLastError();
    return false;
}

// There are no modes to give; this only reports whether a file is there.
bool GiveDefaultFileMode(const std::string& path) { return FileExists(path); }

// Permission bits mean nothing here; these are the usual POSIX values before any umask.
unsigned DefaultFileMode() { return 0666; }

unsigned DefaultExecutableMode() { return 0777; }

// Lists every name except "." and "..", marking only real folders as folders, so a junction or
// folder link shows as a non-folder. error is 0 on success, or an errno value when the folder
// cannot be listed.
std::vector<FolderEntry> FolderEntries(const std::string& folder, int* error) {
    std::vector<FolderEntry> entries;
    if (error) *error = 0;
    const std::wstring wide = WideOf(WithTrailingSeparator(folder) + "*");
    if (wide.empty()) {
        if (error) *error = EINVAL;
        return entries;
    }
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        if (error) *error = ErrnoOfLastError();
        return entries;
    }
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry found;
        found.name = Utf8Of(name);
        found.isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                         !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        entries.push_back(found);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return entries;
}

// Without followLink a reparse point is reported as a link; with it, the target is opened to learn
// its kind.
EntryKind KindOf(const std::string& path, bool followLink) {
    const std::wstring wide = WideOf(path);
    if (wide.empty()) return EntryKind::Missing;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == kNoAttributes) return EntryKind::Missing;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !followLink) return EntryKind::Link;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
    // Followed: what the link leads to, when it leads anywhere.
    const HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return EntryKind::Missing;
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD type = GetFileType(file);
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    // A pipe or other non-disk target is reported by its type before the file information is
    // looked at.
    if (type != FILE_TYPE_DISK) return type == FILE_TYPE_PIPE ? EntryKind::Pipe : EntryKind::Device;
    if (!known) return EntryKind::Missing;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
}

}  // namespace plat
