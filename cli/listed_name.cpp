/*
 * Builds the folder/name text that 'list' prints and that NAME operands are compared with, always
 * using '/' between folders.
 */
#include "listed_name.h"

#include "archive/entryname.h"

std::string ListedName(const std::string& storedName, uint32_t flags) {
    std::string folder = DisplayFolder(storedName);
    for (char& c : folder)
        if (c == '\\') c = '/';
    const std::string name = DisplayName(storedName, flags);
    return folder.empty() ? name : folder + "/" + name;
}
