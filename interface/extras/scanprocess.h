#pragma once
// Finding the scanner and looking at it while it runs (platform/process.h starts it).
#include <string>
#include <sys/types.h>
#include <vector>

// The scanner's full path: "<programFolder><name>" when that is an executable file, else
// the first executable "<dir>/<name>" for the absolute folders of $PATH; "" when none.
// A name with a '/' is taken as it is. The current folder is never searched.
std::string FindProgram(const std::string& name, const std::string& programFolder);

// True once the process has ended (it is then reaped); false while it runs.
bool ProcessEnded(pid_t process);
