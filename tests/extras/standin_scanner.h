#pragma once
// A stand-in scanner for the tests: a shell script, named like the real one, that writes
// the arguments of each of its runs, one per line, into runs/run.<pid> beside itself,
// writes errorText on its standard error and ends with exitCode (a negative one: it kills
// itself with that signal).
#include <string>
#include <vector>

class StandInScanner {
public:
    // Writes the script as folder/name, executable.
    StandInScanner(const std::string& folder, const std::string& name, int exitCode = 0,
                   const std::string& errorText = "");

    const std::string& Path() const { return path_; }
    // The argument lists of the runs that have ended so far, in no particular order.
    std::vector<std::vector<std::string>> Runs() const;
    // Waits (polling, generous timeout) until at least count runs have ended.
    std::vector<std::vector<std::string>> WaitForRuns(size_t count) const;

private:
    std::string folder_;
    std::string path_;
};
