/*
 * Defines the palette colours and applies the suite's look to FLTK as a whole: scheme, default
 * colours, font size, message and tooltip fonts, and visible keyboard focus.
 */
#include "views/theme.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_ask.H>

namespace theme {
const Fl_Color kWindowColor = fl_rgb_color(0xf3, 0xf4, 0xf6);
const Fl_Color kFieldColor = fl_rgb_color(0xff, 0xff, 0xff);
const Fl_Color kTextColor = fl_rgb_color(0x1f, 0x29, 0x37);
const Fl_Color kMutedTextColor = fl_rgb_color(0x5b, 0x63, 0x70);
const Fl_Color kAccentColor = fl_rgb_color(0x25, 0x63, 0xb8);
const Fl_Color kAccentTextColor = fl_rgb_color(0xff, 0xff, 0xff);
}  // namespace theme

void ApplySuiteLook() {
    Fl::scheme("gtk+");
    // These values match kWindowColor, kFieldColor and kTextColor, and the selection colour
    // matches kAccentColor.
    Fl::background(0xf3, 0xf4, 0xf6);
    Fl::background2(0xff, 0xff, 0xff);
    Fl::foreground(0x1f, 0x29, 0x37);
    Fl::set_color(FL_SELECTION_COLOR, 0x25, 0x63, 0xb8);
    // Widgets take FL_NORMAL_SIZE as their default label size when they are built, so this must be
    // set before any window exists.
    FL_NORMAL_SIZE = theme::kFontSize;
    fl_message_font(FL_HELVETICA, theme::kFontSize);
    Fl_Tooltip::font(FL_HELVETICA);
    Fl_Tooltip::size(theme::kFontSize - 1);
    Fl_Tooltip::color(fl_rgb_color(0xff, 0xfb, 0xe6));
    Fl_Tooltip::textcolor(theme::kTextColor);
    Fl::visible_focus(1);
}
