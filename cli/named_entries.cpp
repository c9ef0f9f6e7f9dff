/*
 * Matches each NAME operand against the listed name of every entry and reports each NAME that
 * matches nothing. It then collects the matched entry indices in listing order, not in operand
 * order.
 */
#include "named_entries.h"

#include "command_line.h"
#include "console_callback.h"
#include "listed_name.h"

bool NamedEntries(const CliRequest& request, const std::vector<ListedEntry>& listed, ConsoleCallback& console,
                  std::vector<int>& entries) {
    bool allFound = true;
    // Each row has a single flag, so an entry named twice, or by two NAMEs, is added only once.
    std::vector<bool> wanted(listed.size(), false);
    for (const std::string& name : request.operands) {
        bool found = false;
        // The loop does not stop at the first match, so every row with that name is taken.
        for (size_t i = 0; i < listed.size(); ++i) {
            if (ListedName(listed[i].name, listed[i].flags) != name) continue;
            wanted[i] = true;
            found = true;
        }
        if (!found) {
            console.Fail("no file " + name + " in " + request.archive + " ('sealvane list' shows the names)");
            allFound = false;
        }
    }
    for (size_t i = 0; i < listed.size(); ++i)
        if (wanted[i]) entries.push_back(listed[i].index);
    return allFound;
}
