#pragma once
// Pictures compiled into the program as PNG bytes (cmake/EmbedPictures.cmake renders
// them from SVG at build time). Found by the SVG's file name and the size it was rendered at.
#include <cstddef>
#include <string>

class Fl_RGB_Image;

struct Picture {
    const char* name;            // SVG file name without ".svg"
    int size;                    // the square it was fitted into, 0 for the drawing's own size
    const unsigned char* bytes;  // PNG
    std::size_t length;
};

// One generated table of pictures; constructed by the generated source at start-up.
class PictureSetRegistration {
public:
    PictureSetRegistration(const Picture* pictures, std::size_t count);
    PictureSetRegistration(const PictureSetRegistration&) = delete;
    PictureSetRegistration& operator=(const PictureSetRegistration&) = delete;

private:
    friend const Picture* FindPicture(const std::string&, int);
    const Picture* pictures_;
    std::size_t count_;
    const PictureSetRegistration* next_;
};

// The picture of that name at that size; size 0 asks for the largest one there is.
// nullptr when there is none.
const Picture* FindPicture(const std::string& name, int size = 0);

// The same picture decoded; decoded once and kept for the program's life. nullptr when
// there is none or its bytes do not decode.
Fl_RGB_Image* LoadPicture(const std::string& name, int size = 0);
