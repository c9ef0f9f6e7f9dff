#pragma once
// Windows only: paths and texts are UTF-8 inside the programs and UTF-16 at the system's
// calls.
#include <string>

namespace plat {

// The UTF-16 form of UTF-8 text; "" when the text is not valid UTF-8.
std::wstring WideOf(const std::string& utf8);
// The UTF-8 form of UTF-16 text; "" when it holds a lone surrogate.
std::string Utf8Of(const std::wstring& wide);

}  // namespace plat
