#pragma once
// The one look of the suite: scheme, font, palette and spacing both programs use.
#include <FL/Enumerations.H>

namespace theme {

// Spacing, in pixels.
constexpr int kMargin = 14;       // window edge to content
constexpr int kGap = 8;           // between related controls
constexpr int kSectionGap = 14;   // between groups of controls
constexpr int kLabelHeight = 20;
constexpr int kEditHeight = 28;
constexpr int kButtonWidth = 92;
constexpr int kButtonHeight = 30;
constexpr int kBarHeight = 18;
constexpr int kIconSize = 48;     // message-box and dialog pictures
constexpr int kFontSize = 14;

// Palette (FLTK colour values).
extern const Fl_Color kWindowColor;     // dialog background
extern const Fl_Color kFieldColor;      // edit and list background
extern const Fl_Color kTextColor;
extern const Fl_Color kMutedTextColor;  // secondary lines
extern const Fl_Color kAccentColor;     // selection, progress bars, default button ring
extern const Fl_Color kAccentTextColor; // text on the accent colour

}  // namespace theme

// Applies the scheme, the font and the palette; call once at start, before any window.
void ApplySuiteLook();
