#pragma once
// A list of file names for a message: one to a line, at most ten, then "and N more".
#include <string>
#include <vector>

std::string NamedFilesText(const std::vector<std::string>& names);
