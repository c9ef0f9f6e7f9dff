#pragma once
// The main program's words for what a gathering of rows from paths refused or skipped,
// shown through a UiHost: by the window, and by the command line through its console host.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "operations/pathrows.h"

class UiHost;

// What one command refused, each list "\n<path>\n<path>...", and what its folder walks skipped.
struct RefusedPaths {
    std::string archiveItself;
    std::string unstorable;
    std::string duplicates;
    std::string overflow;
    SkippedItems skipped;

    void Clear() { *this = RefusedPaths(); }
    // Notes a refusal that is said with the others at the end (not the unreadable ones).
    void Note(PathRefusal why, const std::string& path);
};

// Says an unreadable file or folder at once; false for the other refusals.
bool SayUnreadablePath(UiHost& ui, PathRefusal why, const std::string& path, int systemError);

// Says each kind of refusal in one message, then what was skipped, and clears them.
// mostRows: the most rows the archive holds; countedRows: the rows it was given and took.
void SayRefusedPaths(UiHost& ui, RefusedPaths& refused, int mostRows, int countedRows);

// The number of names in a "\n<path>..." list.
int CountRefused(const std::string& names);
// 1234567 -> "1,234,567"
std::string WithThousands(int64_t value);
// The names and the reason; beyond ten names the reason, the count and the first ten.
std::string RefusedNamesText(const std::string& names, const std::string& reason);

// Rows gathered for the command line: files taken in order, refusals said as the window says them.
class GatheredRows : public PathRowsCallback {
public:
    // counted: the rows the archive holds already; takenNames: their names.
    GatheredRows(UiHost& ui, int counted);
    bool NameTaken(const std::string& name) const override;
    int CountedRows() const override { return counted_ + static_cast<int>(files.size()); }
    void Refused(PathRefusal why, const std::string& path, int systemError) override;
    void Skipped(SkippedKind kind) override { refused.skipped.Count(kind); }
    void Accepted(const CollectedFile& file) override;

    std::vector<CollectedFile> files;
    std::unordered_set<std::string> takenNames;
    RefusedPaths refused;
    int unreadable = 0;

private:
    UiHost& ui_;
    const int counted_;
    std::unordered_set<std::string> acceptedNames_;
};
