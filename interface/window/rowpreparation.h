#pragma once
// What creation and addition do to each row before the archive is written: take the
// original's digest when it is to be destroyed, compress, encrypt. Rows are prepared on
// several threads at once, each through bindings of its own whose messages are kept for
// the row (shown by the run in row order).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bindings/enginebindings.h"
#include "window/deferredmessages.h"
#include "window/filelist.h"
#include "window/tessarindlg.h"

class CProgressModel;

struct RowLabels {
    const char* compressing;
    const char* encrypting;
    bool fullPathShown;  // the file label names the whole path, else the file name
};

struct PreparedRow {
    enum class Failure { None, Compress, Encrypt, Internal };
    Failure failure = Failure::None;
    uint32_t flags = 0;
    bool marked = false;  // original holds the digest taken for Delete Original
    ArchivedOriginal original;
    std::vector<DeferredMessage> messages;
};

// One set of bindings per thread of a run, each a copy of the window's (same keys and
// libraries) whose messages are kept.
class CRowWorkers {
public:
    CRowWorkers(const CEngineBindings& engine, int threads);
    int Threads() const { return static_cast<int>(slots_.size()); }

    // Prepares one row in slot's bindings and its own working folder (tag 'r', index row):
    // *workingPath (the original's path on entry) becomes the file to store.
    PreparedRow Prepare(int slot, int row, int entryIndex, const std::string& original, const RowOptions& options,
                        std::vector<std::string>& workingPaths, CProgressModel& progress, const RowLabels& labels);

private:
    struct Slot {
        std::unique_ptr<CDeferredMessages> messages;
        std::unique_ptr<CEngineBindings> engine;
    };
    std::vector<Slot> slots_;
};
