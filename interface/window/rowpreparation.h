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

// Prepares one row through engine (a worker's bindings) in its own working folder (tag 'r',
// index row): workingPaths[row] (the original's path on entry) becomes the file to store.
// The messages the bindings kept are the caller's to collect.
PreparedRow PrepareRow(CEngineBindings& engine, int row, int entryIndex, const std::string& original,
                       const RowOptions& options, std::vector<std::string>& workingPaths, CProgressModel& progress,
                       const RowLabels& labels);
