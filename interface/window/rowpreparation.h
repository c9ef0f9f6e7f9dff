#pragma once
// What creation and addition do to each row before the archive is written: take the
// original's digest when it is to be destroyed, compress, encrypt. Rows are prepared on a
// pool of threads, each through bindings of its own, and accepted in row order.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bindings/enginebindings.h"
#include "window/filelist.h"
#include "window/tessarindlg.h"

class CProgressModel;

struct RowRun {
    const std::vector<std::string>& originals;  // each row's original
    const std::vector<RowOptions>& options;     // each row's options
    int firstEntryIndex;                        // entry of row 0, for Delete Original's read-back
    const char* compressingLabel;
    const char* encryptingLabel;
    bool fullPathShown;  // the file label names the whole path, else the file name
    // The run's message for a failed row, followed by "compressed." or "encrypted.".
    std::function<std::string(int row)> failurePrefix;
    // Advances the bars once a row is accepted.
    std::function<void()> stepAfterRow;
};

// Prepares every row on `threads` threads and accepts them in row order: what a row's
// bindings would have shown is shown then; workingPaths[row] (the original's path on entry)
// becomes the file to store, flags[row] its entry flags, and a marked original joins
// marked. False when a row failed (its messages and the run's message shown); after a
// cancel the progress window says so.
bool PrepareRows(const RowRun& run, const CEngineBindings& engine, int threads, UiHost& ui, CProgressModel& progress,
                 std::vector<std::string>& workingPaths, std::vector<uint32_t>& flags,
                 std::vector<ArchivedOriginal>& marked);
