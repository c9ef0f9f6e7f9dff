#pragma once
// The outside program the virus scan starts. The web page and support mail addresses live
// beside the commands that use them (window/commandtable.h); the front-end hands them in.

// Looked for beside the running program first, then on PATH.
constexpr char SCANNER_PROGRAM_NAME[] = "Oskrel.exe";
// The last argument of a scan of the selected files.
constexpr char SCANNER_LAST_ARGUMENT[] = "/wz";
