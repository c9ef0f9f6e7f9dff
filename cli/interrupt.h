#pragma once
// Ctrl-C: the handler (SIGINT, SIGTERM and SIGHUP; on Windows the console's Ctrl-C,
// Ctrl-Break and close) only stores into atomics.
// It raises the cancel flag of the progress window currently shown (if any) and remembers
// that the person interrupted. A second signal ends the program at once (the handler
// resets itself).
#include <atomic>

void InstallInterruptHandler();
bool Interrupted();
// The cancel flag that Ctrl-C raises; nullptr when no progress window is shown. When the
// person has already interrupted, the new target is raised at once.
void SetInterruptTarget(std::atomic<int>* cancelFlag);
// Makes the target nullptr only when it still is cancelFlag.
void ClearInterruptTarget(std::atomic<int>* cancelFlag);
// The stop flag of the operation running now (beside the progress window's cancel flag);
// nullptr when none. Raised at once when the person has already interrupted.
void SetRunStopFlag(std::atomic<int>* stopFlag);
