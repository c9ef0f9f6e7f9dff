#include "listed_name.h"

#include "archive/entryname.h"
#include "archive/sefileinfo.h"

std::string ListedName(const std::string& storedName, uint32_t flags) {
    std::string folder = DisplayFolder(storedName);
    for (char& c : folder)
        if (c == '\\') c = '/';
    const std::string name = DisplayName(storedName, flags);
    return folder.empty() ? name : folder + "/" + name;
}

const char* AlgorithmName(uint32_t flags) {
    if (flags & FLAG_DES) return "DES";
    if (flags & FLAG_DESX) return "DES-X";
    if (flags & FLAG_2DES) return "2DES";
    if (flags & FLAG_3DES) return "3DES";
    return "NULL";
}
