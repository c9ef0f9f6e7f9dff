#include "platform/privateaccess.h"

#include <stdint.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace plat {

namespace {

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

}  // namespace

bool GiveOwnerOnlyDefaultAccess(const std::string& folder) {
    const std::string list = OwnerOnlyDefaultList();
    return setxattr(folder.c_str(), "system.posix_acl_default", list.data(), list.size(), 0) == 0;
}

bool MakeOwnerOnly(const std::string& path) { return chmod(path.c_str(), S_IRUSR | S_IWUSR) == 0; }

}  // namespace plat
