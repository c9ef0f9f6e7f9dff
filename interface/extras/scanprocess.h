#pragma once
// Starting the scanner: an argument vector, never a shell; a process id to look at.
#include <string>
#include <sys/types.h>
#include <vector>

// The scanner's full path: "<programFolder><name>" when that is an executable file, else
// the first executable "<dir>/<name>" for the absolute folders of $PATH; "" when none.
// A name with a '/' is taken as it is. The current folder is never searched.
std::string FindProgram(const std::string& name, const std::string& programFolder);

// Starts program with arguments (argv[0] is the program's path), standard input from
// /dev/null. The process id, or -1 when it could not be started.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// True once the process has ended (it is then reaped); false while it runs.
bool ProcessEnded(pid_t process);

// Reaps the process on a thread of its own, for a start nobody waits for.
void ReapWhenEnded(pid_t process);
