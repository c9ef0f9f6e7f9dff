#pragma once
// Small builders the dialogs share: a caption line above a field, OK and Cancel at the
// bottom right, the picture at the left.
#include <string>

class Fl_Box;
class Fl_Button;
class Fl_Widget;
class Fl_Window;

// A left-aligned text line (the text is copied).
Fl_Box* AddTextLine(int x, int y, int w, const std::string& text);
// The dialog's picture at the top left, kIconSize square; nullptr when it is missing.
Fl_Box* AddPicture(int x, int y, const std::string& pictureName);
// OK (default: Enter) and Cancel, right-aligned on the line at y; returns OK.
Fl_Button* AddOkCancel(int windowWidth, int y, Fl_Widget** cancel);
// The window's icon in the title bar and the task switcher.
void SetWindowIcon(Fl_Window& window, const std::string& pictureName);
