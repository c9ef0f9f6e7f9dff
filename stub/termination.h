#pragma once
// Removing the private folder however the process ends. Ended by a signal it can catch
// (SIGTERM, SIGINT, SIGHUP), one watching thread removes the registered folder and then ends
// the process. Ended any other way (SIGKILL, a crash, the X connection lost, no display at
// all), a small watcher process forked at start, which holds nothing but the folder's name,
// sees the end of the program and removes the folder: no plaintext outlives a self-decryptor.
#include <string>

// Call once at program start, before any other thread exists, so that every later thread
// inherits the blocked signals and the watcher process is a copy of a single thread.
void StartTerminationWatch();

// The folder removed on termination (one at a time; a new one replaces the old).
void SetTerminationCleanupFolder(const std::string& folder);
// Forgets the folder when it is the registered one.
void ClearTerminationCleanupFolder(const std::string& folder);
