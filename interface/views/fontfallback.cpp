/*
 * Chooses a font per letter for text in any script. FallbackFonts caches, for each FLTK font,
 * fontconfig's best-match charset and its sorted font list. For a letter the primary lacks, it
 * takes the first sorted font that has it and registers that family with FLTK under a fresh font
 * number. RunsWithFallback groups consecutive letters by their chosen font, and
 * DrawTextWithFallback draws these runs side by side. One mutex guards the whole cache.
 */
#include "views/fontfallback.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

namespace {

// Fallback families are numbered upward from here, one number per family, in the order they are
// first needed.
constexpr Fl_Font kFirstFallbackFont = FL_FREE_FONT + 64;  // clear of the fonts FLTK names

// FLTK's name of a font starts with a style mark (' ', 'B', 'I', 'P'), then the family.
std::string FamilyOf(Fl_Font font) {
    const char* name = Fl::get_font(font);
    // A font without a name is treated as "sans".
    if (!name || !*name) return "sans";
    // For example, "Isans" gives "sans".
    return (name[0] == ' ' || name[0] == 'B' || name[0] == 'I' || name[0] == 'P') ? std::string(name + 1) : name;
}

FcPattern* PatternFor(const std::string& family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return nullptr;
    // Config and default substitutions complete the pattern before it is passed to FcFontMatch and
    // FcFontSort.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

class FallbackFonts {
public:
    Fl_Font FontFor(Fl_Font primary, unsigned letter) {
        std::lock_guard<std::mutex> lock(mutex_);
        Family& family = FamilyFor(primary);
        // Without a charset (fontconfig failed) the primary is always returned, and it is also
        // returned whenever it has the letter.
        if (!family.charset || FcCharSetHasChar(family.charset, letter)) return primary;
        const auto known = family.letters.find(letter);
        // The cached answer is used, including the primary when no font had the letter, so each
        // letter is searched once per family.
        if (known != family.letters.end()) return known->second;
        Fl_Font chosen = primary;
        if (family.sorted) {
            for (int i = 0; i < family.sorted->nfont; ++i) {
                FcCharSet* charset = nullptr;
                FcChar8* name = nullptr;
                FcPattern* candidate = family.sorted->fonts[i];
                // Candidates lacking a charset or a family name are skipped.
                if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset) != FcResultMatch ||
                    !FcCharSetHasChar(charset, letter) ||
                    FcPatternGetString(candidate, FC_FAMILY, 0, &name) != FcResultMatch)
                    continue;
                chosen = Registered(reinterpret_cast<const char*>(name));
                break;
            }
        }
        // The result is cached even when no candidate had the letter.
        family.letters[letter] = chosen;
        return chosen;
    }

    bool Has(Fl_Font font, unsigned letter) {
        std::lock_guard<std::mutex> lock(mutex_);
        Family& family = FamilyFor(font);
        // This is false when fontconfig gave no charset.
        return family.charset && FcCharSetHasChar(family.charset, letter);
    }

private:
    struct Family {
        FcCharSet* charset = nullptr;  // of the best match
        FcFontSet* sorted = nullptr;   // every installed font, best first
        // This holds the font chosen for each letter the best match lacks.
        std::map<unsigned, Fl_Font> letters;
    };

    Family& FamilyFor(Fl_Font font) {
        auto found = families_.find(font);
        if (found != families_.end()) return found->second;
        // The entry is created first, so a failed FcInit or parse still caches an empty Family and
        // is not retried.
        Family& family = families_[font];
        if (!FcInit()) return family;
        FcPattern* pattern = PatternFor(FamilyOf(font));
        if (!pattern) return family;
        FcResult result;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch)
                family.charset = FcCharSetCopy(charset);
            FcPatternDestroy(match);
        }
        // FcFalse means no trimming, so every installed font stays in the list. The result may be
        // null, which FontFor checks.
        family.sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        return family;
    }

    Fl_Font Registered(const std::string& family) {
        const auto found = registered_.find(family);
        if (found != registered_.end()) return found->second;
        // For example, the first family registered gets kFirstFallbackFont and the second gets
        // kFirstFallbackFont + 1.
        const Fl_Font font = kFirstFallbackFont + static_cast<Fl_Font>(registered_.size());
        names_.push_back(" " + family);  // FLTK keeps the pointer
        Fl::set_font(font, names_.back().c_str());
        registered_[family] = font;
        return font;
    }

    std::mutex mutex_;
    std::map<Fl_Font, Family> families_;
    std::map<std::string, Fl_Font> registered_;
    std::vector<std::string> names_ = std::vector<std::string>();
};

FallbackFonts& Fonts() {
    static auto* fonts = new FallbackFonts;  // lives as long as the fonts FLTK was given
    return *fonts;
}

}  // namespace

std::vector<TextRun> RunsWithFallback(const std::string& utf8, Fl_Font primary) {
    std::vector<TextRun> runs;
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        int length = 0;
        const unsigned letter = fl_utf8decode(p, end, &length);
        // Each step consumes at least one byte, so the loop always advances.
        if (length < 1) length = 1;
        const Fl_Font font = Fonts().FontFor(primary, letter);
        // A new run starts whenever the font changes: "aбc" with a primary lacking Cyrillic gives
        // three runs.
        if (runs.empty() || runs.back().font != font) runs.push_back({"", font});
        runs.back().text.append(p, static_cast<size_t>(length));
        p += length;
    }
    return runs;
}

void DrawTextWithFallback(const std::string& utf8, int x, int y, int w, int h, Fl_Font primary, Fl_Fontsize size) {
    fl_push_clip(x, y, w, h);
    fl_font(primary, size);
    // This centres the line box vertically: with h 20, fl_height 14 and descent 3, the baseline
    // falls at y + 17 - 3 = y + 14.
    const int baseline = y + (h + fl_height()) / 2 - fl_descent();
    double at = x;
    for (const TextRun& run : RunsWithFallback(utf8, primary)) {
        fl_font(run.font, size);
        fl_draw(run.text.c_str(), static_cast<int>(run.text.size()), static_cast<int>(at), baseline);
        // The run is measured in its own font, which is still the current one.
        at += fl_width(run.text.c_str(), static_cast<int>(run.text.size()));
        // Drawing stops once past the right edge, since the clip would hide the rest.
        if (at > x + w) break;
    }
    // The primary font is restored as the current font for the caller.
    fl_font(primary, size);
    fl_pop_clip();
}

bool FontHasLetter(Fl_Font font, unsigned letter) { return Fonts().Has(font, letter); }
