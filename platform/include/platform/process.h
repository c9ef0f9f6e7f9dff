#pragma once
// Starting programs with an argument vector (never through a shell), waiting for them, and
// opening documents and addresses with the desktop's handler.
#include <functional>
#include <string>
#include <vector>

namespace plat {

using ProcessId = int;

// Starts argv[0] (looked up in PATH when it has no '/') with these arguments. Returns the
// process id, or -1 when it could not be started. With errorOutput >= 0 the program's
// standard error goes to that descriptor instead of ours.
ProcessId StartProcess(const std::vector<std::string>& argv, int errorOutput = -1);

// Waits for a started process; its exit code, or -1 when it did not exit normally.
int WaitForProcess(ProcessId process);

// Looks at a started process without waiting. True once it has ended (it is then reaped),
// with its exit code in exitCode, or -1 there when it did not exit normally or is no
// child of ours; false while it runs.
bool ProcessEnded(ProcessId process, int& exitCode);

// Starts a process and reaps it in the background; true when it started.
bool StartDetached(const std::vector<std::string>& argv);

// Calls whileWaiting(milliseconds) between looks at a running process until it has ended;
// its exit code as WaitForProcess gives it. A window's event pump keeps the window alive.
int WaitForProcess(ProcessId process, const std::function<void(int milliseconds)>& whileWaiting);

// Opens a file, folder, web address or mailto: address with xdg-open. True when the
// opener started; what it then does is not waited for.
bool OpenWithDesktop(const std::string& pathOrAddress);

// The same, waiting for the opener's verdict with whileWaiting called in between: true
// only when it exited with 0 (xdg-open exits 2 for a missing file, 3 or 4 when nothing
// can open the target).
bool OpenWithDesktop(const std::string& pathOrAddress,
                     const std::function<void(int milliseconds)>& whileWaiting);

}  // namespace plat
