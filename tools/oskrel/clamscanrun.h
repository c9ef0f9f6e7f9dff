#pragma once
// One run of ClamAV's command-line scanner over some paths, its output kept.
#include <string>
#include <vector>

struct ClamscanResult {
    int exitCode = 2;                  // clamscan's: 0 clean, 1 infected, 2 errors; -1 not run
    std::vector<std::string> infected;  // "<path>: <signature> FOUND" lines
    std::vector<std::string> other;     // warnings and errors it printed, on either output
};

// The arguments given to clamscan: report only infected files, no summary, into folders,
// everything on standard output; then the paths, a leading '-' made "./-" so no path
// reads as an option.
std::vector<std::string> ClamscanArguments(const std::vector<std::string>& paths);

// Runs clamscan (its full path) and collects what it printed on its standard output and
// standard error.
ClamscanResult RunClamscan(const std::string& clamscan, const std::vector<std::string>& paths);
