// Where the profile lives on Windows (%APPDATA%), and how it is replaced: written to a new
// file beside it, flushed to the disk and moved over it.
#include "platform/profile.h"

#include <io.h>
#include <stdlib.h>

#include <cstdio>

#include "platform/files.h"
#include "platform/openfile.h"
#include "platform/paths.h"
#include "platform/widetext.h"

namespace plat {

std::string Profile::PathFor(const std::string& programName) {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (!appData || !*appData) return std::string();
    return WithTrailingSeparator(Utf8Of(appData)) + programName + ".ini";
}

bool Profile::Store(const IniSections& sections) const {
    if (path_.empty()) return false;
    const PathParts parts = SplitPath(path_);
    const std::string folder = parts.folder.empty() ? std::string(".") : parts.folder;
    if (!FolderExists(folder) && !CreateFolderTree(folder)) return false;
    const std::string temp = CreateUniqueTempFile(folder, parts.name + ".");
    if (temp.empty()) return false;
    std::FILE* file = OpenFile(temp.c_str(), "wb");
    const std::string text = FormatIni(sections);
    bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0 &&
                   _commit(_fileno(file)) == 0;
    if (file && std::fclose(file) != 0) written = false;
    if (!written || !ReplaceFile(temp, path_)) {
        RemoveFile(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace plat
