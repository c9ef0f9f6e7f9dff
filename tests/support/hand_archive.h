#pragma once
// Archives written byte by byte with any entry names at all, under a real session key and
// pass phrase of the built engine, with a valid file fingerprint: what a hostile or
// damaged producer could hand to sealvane.
#include <cstdint>
#include <string>
#include <vector>

#include "bindings/enginebindings.h"
#include "scripted_uihost.h"

struct HandEntry {
    std::string name;    // stored as given, bytes and all
    std::string stored;  // the entry's stored bytes
    uint32_t flags = 0;
};

class HandArchive {
public:
    // libraryFolder: where the built engine and compression libraries are. workFolder
    // (created when missing) is where Store works; without one Store gives "".
    HandArchive(const std::string& libraryFolder, const std::string& passPhrase, const std::string& workFolder = "");

    // The stored bytes of content compressed and encrypted (flags: FLAG_COMPRESSED and/or
    // an algorithm bit) by the engine under this archive's session key; "" on failure.
    std::string Store(const std::string& content, uint32_t flags);
    // Writes the archive (after prefix, e.g. a stub) and appends its fingerprint.
    bool Write(const std::string& path, const std::vector<HandEntry>& entries, const std::string& prefix = "");

    ScriptedUiHost ui;

private:
    CEngineBindings engine_;
    bool keysReady_ = false;
};
