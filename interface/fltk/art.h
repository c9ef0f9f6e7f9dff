#pragma once
// The main window's pictures, rendered from resources/art/mainwindow and embedded.
#include <string>

class Fl_Image;
class Fl_RGB_Image;

enum class ButtonPicture { Normal, Hot, Disabled };

// The picture of one of the eight buttons, by control identifier; nullptr when unknown.
Fl_RGB_Image* ButtonArt(int controlId, ButtonPicture which);
// The option images (IMAGE_OFF, IMAGE_ON) at the list's picture size.
Fl_RGB_Image* OptionArt(int image);
// A built-in file picture ("file_generic", "file_text", ...).
Fl_RGB_Image* FileArt(const std::string& name);
// The window icon.
Fl_RGB_Image* WindowIconArt();

// The pictures the list draws are this many pixels square.
constexpr int LIST_PICTURE_SIZE = 16;
constexpr int BUTTON_PICTURE_SIZE = 32;
