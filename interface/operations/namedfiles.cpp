/*
 * Joins up to ten names with line breaks; 13 names give the first ten then "and 3 more", and none
 * give an empty string.
 */
#include "operations/namedfiles.h"

namespace {
constexpr size_t kNamesShown = 10;
}

std::string NamedFilesText(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += (i ? "\n" : "") + names[i];
    if (names.size() > kNamesShown) text += "\nand " + std::to_string(names.size() - kNamesShown) + " more";
    return text;
}
