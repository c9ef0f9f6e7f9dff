#pragma once
// Finding the scanner (platform/process.h starts it and waits for it).
#include <string>
#include <vector>

// The scanner's full path: "<programFolder><name>" when that is an executable file, else
// the first executable "<dir>/<name>" for the absolute folders of $PATH; "" when none.
// A name with a '/' is taken as it is. The current folder is never searched.
std::string FindProgram(const std::string& name, const std::string& programFolder);
