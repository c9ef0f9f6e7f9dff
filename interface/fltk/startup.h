#pragma once
// Whether the program can show its windows at all.

// True when an X display can be opened.
bool DisplayAvailable();
