#pragma once
// Files dropped from a file manager arrive as a text/uri-list: one URI per line, "#" lines
// are comments. Only local files count; anything else is left out.
#include <string>
#include <vector>

// Paths of the file:// URIs in a text/uri-list, percent escapes decoded, in order. A line
// that is already an absolute path (some desktops send them) is taken as it stands.
std::vector<std::string> DecodeUriList(const std::string& uriList);

// "%20" -> " "; a "%" not followed by two hex digits stays as it is. False when a decoded
// byte is NUL (no such path can exist).
bool PercentDecode(const std::string& text, std::string& decoded);
