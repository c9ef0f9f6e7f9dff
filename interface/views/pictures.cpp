/*
 * Generated tables register themselves at start-up by constructing a PictureSetRegistration, which
 * pushes each table onto a singly linked list headed by g_firstSet. FindPicture searches that
 * list. LoadPicture decodes a match as PNG and caches it by name and requested size under a mutex.
 */
#include "views/pictures.h"

#include <FL/Fl_PNG_Image.H>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {
// Zero-initialised before any registration runs.
const PictureSetRegistration* g_firstSet = nullptr;
}  // namespace

PictureSetRegistration::PictureSetRegistration(const Picture* pictures, std::size_t count)
    : pictures_(pictures), count_(count), next_(g_firstSet) {
    // Each set is put at the front, so sets constructed later are searched first.
    g_firstSet = this;
}

// A nonzero size returns the first exact match. Size 0 returns the first entry with size 0, or
// else the largest size found; with only 16 and 32 present it gives 32.
const Picture* FindPicture(const std::string& name, int size) {
    const Picture* best = nullptr;
    for (const PictureSetRegistration* set = g_firstSet; set; set = set->next_) {
        for (std::size_t i = 0; i < set->count_; ++i) {
            const Picture& p = set->pictures_[i];
            if (name != p.name) continue;
            if (size != 0) {
                if (p.size == size) return &p;
            } else if (!best || p.size == 0 || (best->size != 0 && p.size > best->size)) {
                best = &p;
                if (p.size == 0) return best;
            }
        }
    }
    return best;
}

Fl_RGB_Image* LoadPicture(const std::string& name, int size) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::unique_ptr<Fl_RGB_Image>> decoded;
    std::lock_guard<std::mutex> lock(mutex);
    auto key = std::make_pair(name, size);
    auto found = decoded.find(key);
    if (found != decoded.end()) return found->second.get();
    const Picture* picture = FindPicture(name, size);
    if (!picture) return nullptr;
    auto image = std::make_unique<Fl_PNG_Image>(picture->name, picture->bytes,
                                                static_cast<int>(picture->length));
    // Failed decodes are not cached, so every later call tries again.
    if (image->fail() || image->w() <= 0) return nullptr;
    return (decoded[key] = std::move(image)).get();
}
