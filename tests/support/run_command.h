#pragma once
// Runs the command-line tools the tests use as oracles (openssl, gzip, md5sum) and other
// programs: an argument vector, no shell, the program looked up on PATH when its name
// has no '/', standard input from /dev/null, standard error shared with the test.
#include <string>
#include <vector>

// Standard output goes to stdoutPath (created or truncated; "" = discarded). Returns the
// exit status, or -1 when the program could not be run or did not exit normally.
int RunCommand(const std::vector<std::string>& argv, const std::string& stdoutPath = "");

// The program's standard output ("" when it could not be run).
std::string CommandOutput(const std::vector<std::string>& argv);
