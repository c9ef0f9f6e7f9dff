/*
 * Maps the main window's control identifiers and option image codes to named embedded pictures and
 * loads them through LoadPicture at fixed sizes. A button picture's name is its stem followed by a
 * state suffix.
 */
#include "art.h"

#include <FL/Fl_RGB_Image.H>

#include "views/pictures.h"
#include "window/filelist.h"
#include "window/tessarindlg.h"

namespace {

// Only the eight toolbar buttons have a stem. Any other identifier gets nullptr, which ButtonArt
// returns as it is.
const char* ButtonStem(int controlId) {
    switch (controlId) {
        case ID_BUTTON_NEW: return "button_new";
        case ID_BUTTON_OPEN: return "button_open";
        case ID_BUTTON_ADD_FILES: return "button_add_files";
        case ID_BUTTON_ADD_FOLDER: return "button_add_folder";
        case ID_BUTTON_REMOVE: return "button_remove";
        case ID_BUTTON_CREATE: return "button_create";
        case ID_BUTTON_HELP: return "button_help";
        case ID_BUTTON_EXIT: return "button_exit";
        default: return nullptr;
    }
}

}  // namespace

Fl_RGB_Image* ButtonArt(int controlId, ButtonPicture which) {
    const char* stem = ButtonStem(controlId);
    if (!stem) return nullptr;
    // The suffixes follow ButtonPicture's order, so ID_BUTTON_OPEN with Hot (index 1) loads
    // "button_open_hot".
    static const char* const kSuffix[] = {"_normal", "_hot", "_disabled"};
    return LoadPicture(std::string(stem) + kSuffix[static_cast<int>(which)], BUTTON_PICTURE_SIZE);
}

Fl_RGB_Image* OptionArt(int image) {
    // Any value other than IMAGE_ON picks the off picture.
    return LoadPicture(image == IMAGE_ON ? "option_on" : "option_off", LIST_PICTURE_SIZE);
}

Fl_RGB_Image* FileArt(const std::string& name) { return LoadPicture(name, LIST_PICTURE_SIZE); }

// The window icon is loaded at 48 pixels, apart from the list and button sizes.
Fl_RGB_Image* WindowIconArt() { return LoadPicture("window_icon", 48); }
