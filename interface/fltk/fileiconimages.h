#pragma once
// Loads and keeps the small pictures the file lists show for each file: the desktop's icon
// for the file's type, or the built-in picture for it.
#include <map>
#include <memory>
#include <string>

#include "fileicons.h"

class Fl_Image;

class FileIconImages {
public:
    explicit FileIconImages(int size) : size_(size) {}
    // The picture for a file name, size x size; never nullptr once the art is embedded.
    Fl_Image* For(const std::string& fileName);

private:
    int size_;
    FileIconFinder finder_;
    std::map<std::string, std::unique_ptr<Fl_Image>> byPath_;  // theme pictures, scaled
    std::map<std::string, Fl_Image*> byType_;                  // MIME type -> picture
};
