#pragma once
// Text in any script: a file name whose letters the suite's font lacks is drawn in runs,
// each in a font fontconfig finds for its letters, so it shows as text and not as boxes.
#include <FL/Enumerations.H>

#include <string>
#include <vector>

struct TextRun {
    std::string text;  // UTF-8
    Fl_Font font;
};

// The text cut into runs: letters the primary font has stay in it; the others go to the
// first installed font (in fontconfig's order of preference) that has them. A letter no
// installed font has stays in the primary font.
std::vector<TextRun> RunsWithFallback(const std::string& utf8, Fl_Font primary);

// Draws the text left-aligned in the box, centred vertically, clipped to the box.
void DrawTextWithFallback(const std::string& utf8, int x, int y, int w, int h, Fl_Font primary, Fl_Fontsize size);

// Whether fontconfig's best match for the font's family has the letter (for tests).
bool FontHasLetter(Fl_Font font, unsigned letter);
