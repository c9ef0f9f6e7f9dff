/*
 * Picks the name of an embedded file picture for an extension by looking it up, lowercased, in
 * fixed groups of space-separated extensions; the groups are tried in order and the first that
 * lists it wins.
 */
#include "stub/fileicons.h"

#include <algorithm>
#include <cctype>

namespace {

struct IconGroup {
    const char* picture;
    const char* extensions;  // each followed by a space
};

const IconGroup kGroups[] = {
    {"file_text", ".txt .log .csv .md .ini .cfg .conf .xml .json .html .htm .c .cpp .h .py .sh "},
    {"file_document", ".doc .docx .odt .rtf .pdf .xls .xlsx .ods .ppt .pptx .odp "},
    {"file_image", ".png .jpg .jpeg .gif .bmp .tif .tiff .svg .webp .ico "},
    {"file_audio", ".mp3 .wav .ogg .flac .m4a .aac .mid "},
    {"file_archive", ".zip .gz .tgz .bz2 .xz .7z .rar .tar .enc "},
    {"file_program", ".exe .dll .so .bin .msi .deb .rpm .appimage .bat .com "},
};

}  // namespace

std::string FileIconFor(const std::string& extension) {
    if (extension.size() < 2 || extension[0] != '.') return "file_generic";
    std::string key = extension;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // With this trailing space and the leading one added to each list, only whole entries match:
    // ".h " is found as " .h " but not inside " .html ".
    key += ' ';
    for (const auto& group : kGroups) {
        const std::string list = std::string(" ") + group.extensions;
        if (list.find(" " + key) != std::string::npos) return group.picture;
    }
    return "file_generic";
}
