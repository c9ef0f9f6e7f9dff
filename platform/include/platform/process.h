#pragma once
// Starting programs with an argument vector (never through a shell), waiting for them, and
// opening documents and addresses with the desktop's handler.
#include <string>
#include <vector>

namespace plat {

using ProcessId = int;

// Starts argv[0] (looked up in PATH when it has no '/') with these arguments. Returns the
// process id, or -1 when it could not be started.
ProcessId StartProcess(const std::vector<std::string>& argv);

// Waits for a started process; its exit code, or -1 when it did not exit normally.
int WaitForProcess(ProcessId process);

// Starts a process and reaps it in the background; true when it started.
bool StartDetached(const std::vector<std::string>& argv);

// Opens a file, folder, web address or mailto: address with xdg-open. True when the
// opener started; what it then does is the desktop's business.
bool OpenWithDesktop(const std::string& pathOrAddress);

}  // namespace plat
