/*
 * Resolves a file name to a cached picture. The MIME type found by FileIconFinder keys a per-type
 * cache, and a theme PNG is loaded once per path and scaled to size_. The built-in art is used
 * when no theme file loads.
 */
#include "fileiconimages.h"

#include <FL/Fl_PNG_Image.H>

#include "art.h"


Fl_Image* FileIconImages::For(const std::string& fileName) {
    // Files of one type share a picture; a name no glob knows is keyed by itself.
    const std::string type = finder_.MimeTypeOf(fileName);
    // "notes.txt" is keyed as "text/plain", while an unknown "README" is keyed as "?README", so
    // each unknown name gets its own entry.
    const std::string key = type.empty() ? "?" + fileName : type;
    const auto known = byType_.find(key);
    if (known != byType_.end()) return known->second;

    Fl_Image* picture = nullptr;
    const std::string path = finder_.IconPathFor(fileName, size_);
    if (!path.empty()) {
        // Several types can name the same theme file; byPath_ owns that picture once and byType_
        // only points at it.
        auto& slot = byPath_[path];
        if (!slot) {
            Fl_PNG_Image loaded(path.c_str());
            // A failed or empty PNG leaves the slot empty, so the built-in art is used. The load
            // is tried again the next time a new key resolves to this path.
            if (loaded.w() > 0 && loaded.h() > 0 && loaded.fail() == 0)
                slot.reset(loaded.w() == size_ && loaded.h() == size_ ? loaded.copy() : loaded.copy(size_, size_));
        }
        picture = slot.get();
    }
    if (!picture) {
        static const char* const kNames[] = {"file_generic", "file_text", "file_image", "file_archive"};
        // kNames follows FallbackIcon's order, from Generic to Archive.
        picture = FileArt(kNames[static_cast<int>(finder_.FallbackFor(fileName))]);
    }
    // The picture is cached under the key even when it is the built-in fallback.
    byType_[key] = picture;
    return picture;
}
