#pragma once
// What creation and addition do to each row before the archive is written: take the
// original's digest when it is to be destroyed, compress, encrypt.
#include <cstdint>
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

class CWorkerBindings;

// Prepares one row through the bindings of a worker's slot, in the row's own working folder
// (tag 'r', index row): workingPaths[row] (the original's path on entry) becomes the file
// to store. What the bindings would have shown is kept in the result.
PreparedRow PrepareRow(CWorkerBindings& workers, int slot, int row, int entryIndex, const std::string& original,
                       const RowOptions& options, std::vector<std::string>& workingPaths, CProgressModel& progress,
                       const RowLabels& labels);

// Shows what the row's bindings would have shown and, when it failed, the run's message
// (failurePrefix followed by "compressed." or "encrypted."); a marked original joins marked.
// True when the row is ready to be stored.
bool AcceptPreparedRow(UiHost& ui, const PreparedRow& row, const std::string& failurePrefix,
                       std::vector<ArchivedOriginal>& marked);
