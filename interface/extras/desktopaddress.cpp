#include "extras/desktopaddress.h"

#include <cctype>

namespace {

// "name:" at the start, the name made of letters, digits, '+', '-', '.' (RFC 3986).
bool HasScheme(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// A host name with a dot in it, then a path ("host.example/...") or nothing after a
// "www." host.
bool StartsWithHostName(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos && text.rfind("www.", 0) != 0) return false;
    const std::string host = text.substr(0, slash);
    if (host.empty() || !isalnum(static_cast<unsigned char>(host.front()))) return false;
    if (host.find('.') == std::string::npos || host.back() == '.') return false;
    for (const char ch : host) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!isalnum(c) && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

std::string DesktopAddress(const std::string& pathOrAddress) {
    if (pathOrAddress.empty() || pathOrAddress[0] == '/' || pathOrAddress[0] == '.') return pathOrAddress;
    if (HasScheme(pathOrAddress) || !StartsWithHostName(pathOrAddress)) return pathOrAddress;
    return "https://" + pathOrAddress;
}
