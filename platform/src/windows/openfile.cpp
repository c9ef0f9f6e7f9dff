/*
 * Opens and removes files by UTF-8 path through the C runtime's wide-character calls.
 */
#include "platform/openfile.h"

#include "platform/widetext.h"

namespace plat {

std::FILE* OpenFile(const char* path, const char* mode) {
    const std::wstring widePath = WideOf(path);
    if (widePath.empty()) return nullptr;
    // Each mode byte is widened on its own, which suits ASCII letters such as "wb".
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(widePath.c_str(), wideMode.c_str());
}

bool RemoveFile(const char* path) {
    const std::wstring widePath = WideOf(path);
    return !widePath.empty() && _wremove(widePath.c_str()) == 0;
}

}  // namespace plat
