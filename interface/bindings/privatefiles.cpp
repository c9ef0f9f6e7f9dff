#include "bindings/privatefiles.h"

#include <stdint.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <mutex>
#include <set>

#include "platform/paths.h"

namespace {

std::mutex foldersLock;
std::set<std::string>& PrivateFolders() {  // each ends in the folder separator
    static std::set<std::string> folders;
    return folders;
}

// A default access list in the kernel's layout (version 2, then tag, permissions, id per
// entry, little-endian, in tag order): owner rwx, group and others nothing.
std::string OwnerOnlyDefaultList() {
    constexpr uint32_t kVersion = 2;
    constexpr uint32_t kNoId = 0xffffffffu;
    struct Entry {
        uint16_t tag;
        uint16_t permissions;
    };
    constexpr Entry kEntries[] = {{0x01, 7}, {0x04, 0}, {0x20, 0}};  // owner, group, others
    std::string bytes;
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(kVersion, 4);
    for (const Entry& entry : kEntries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(kNoId, 4);
    }
    return bytes;
}

bool IsBelowAPrivateFolder(const std::string& path) {
    const std::lock_guard<std::mutex> hold(foldersLock);
    for (const std::string& folder : PrivateFolders())  // a few work folders at most
        if (path.compare(0, folder.size(), folder) == 0) return true;
    return false;
}

}  // namespace

bool KeepNewFilesPrivate(const std::string& folder) {
    if (folder.empty()) return false;
    const std::string list = OwnerOnlyDefaultList();
    if (setxattr(folder.c_str(), "system.posix_acl_default", list.data(), list.size(), 0) != 0) return false;
    const std::lock_guard<std::mutex> hold(foldersLock);
    PrivateFolders().insert(plat::WithTrailingSeparator(folder));
    return true;
}

void ForgetPrivateFolder(const std::string& folder) {
    const std::string base = plat::WithTrailingSeparator(folder);
    const std::lock_guard<std::mutex> hold(foldersLock);
    std::set<std::string>& folders = PrivateFolders();
    for (auto it = folders.lower_bound(base); it != folders.end() && it->compare(0, base.size(), base) == 0;)
        it = folders.erase(it);
}

bool MakeWorkingFilePrivate(const std::string& path) {
    if (IsBelowAPrivateFolder(path)) return true;
    return chmod(path.c_str(), S_IRUSR | S_IWUSR) == 0;
}
