#pragma once
// The texts of --help and --version.
#include <string>

std::string HelpText();
std::string VersionText();
// One line pointing at --help, printed after a usage error.
std::string UsageHint();
