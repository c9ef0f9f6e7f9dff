/*
 * Doubles each '@' so that FLTK shows it literally in labels.
 */
#include "views/labeltext.h"

std::string LabelText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '@') out += '@';
    }
    return out;
}
