#include "stub_archives.h"

#include <set>

#include "archive/entryname.h"
#include "archive/sefileinfo.h"
#include "bindings/enginebindings.h"
#include "hostile_names.h"
#include "test_files.h"

std::vector<HandEntry> SupportLibraryEntries() {
    const std::string bin = std::string(SEALVANE_BIN_DIR) + "/";
    return {
        {ENGINE_LIBRARY, ReadFile(bin + ENGINE_LIBRARY), 0},
        {COMPRESSION_LIBRARY, ReadFile(bin + COMPRESSION_LIBRARY), 0},
    };
}

std::vector<HandEntry> HostileNameEntries(HandArchive& archive) {
    std::vector<HandEntry> entries;
    const std::string packed = archive.Store("hostile", FLAG_COMPRESSED);
    for (const auto& c : kHostileEntryNames) {
        const std::string name(c.name);
        if (name.empty()) continue;
        entries.push_back({name, "hostile", 0});
        entries.push_back({name + ".gz", packed, FLAG_COMPRESSED});
    }
    // Extract All gathers every entry in one work folder, so the good names keep their
    // file parts distinct, as the builder does.
    std::set<std::string> fileParts;
    int n = 0;
    for (const auto& c : kGoodEntryNames) {
        const std::string name(c.name);
        if (!fileParts.insert(SplitEntryName(name).fileName).second) continue;
        entries.push_back({name, "good " + std::to_string(n++), 0});
    }
    return entries;
}
