#pragma once
// The system's own words for an error number, for messages that say why a call failed.
#include <string>

namespace plat {

// "No space left on device" for ENOSPC; "" for 0.
std::string SystemReason(int error);

// text + ": " + the reason, or text alone when error is 0.
std::string WithSystemReason(const std::string& text, int error);

}  // namespace plat
