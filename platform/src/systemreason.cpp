#include "platform/systemreason.h"

#include <string.h>

namespace plat {

std::string SystemReason(int error) {
    if (error == 0) return std::string();
    char buffer[256];
#ifdef _WIN32
    const char* text = strerror_s(buffer, sizeof buffer, error) == 0 ? buffer : nullptr;
#else
    // The GNU form returns the text, which may or may not be in the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
#endif
    return text ? std::string(text) : "error " + std::to_string(error);
}

std::string WithSystemReason(const std::string& text, int error) {
    if (error == 0) return text;
    return text + ": " + SystemReason(error);
}

}  // namespace plat
