#pragma once
// Removing the private folder when the process is told to end (SIGTERM, SIGINT, SIGHUP).
// The signals are blocked in every thread and taken by one watching thread, which removes
// the registered folder and then ends the process: no plaintext and no library of ours
// outlives a terminated self-decryptor.
#include <string>

// Call once at program start, before any other thread exists, so that every later thread
// inherits the blocked signals.
void StartTerminationWatch();

// The folder removed on termination (one at a time; a new one replaces the old).
void SetTerminationCleanupFolder(const std::string& folder);
// Forgets the folder when it is the registered one.
void ClearTerminationCleanupFolder(const std::string& folder);
