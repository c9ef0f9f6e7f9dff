#pragma once
// Texts shown as FLTK labels: '@' starts a symbol there, so text from outside is escaped.
#include <string>

// "@" becomes "@@"; everything else stays.
std::string LabelText(const std::string& text);
