#pragma once
// The entries the NAMEs of a command line give (as 'list' prints them), in archive order.
#include <vector>

#include "operations/open.h"

class ConsoleCallback;
struct CliRequest;

// False, after a line for each NAME that is not in the archive, when one is missing.
bool NamedEntries(const CliRequest& request, const std::vector<ListedEntry>& listed, ConsoleCallback& console,
                  std::vector<int>& entries);
