/*
 * Builds entry lists for hand-written self-decrypting files: the two support libraries read from
 * the build's binary folder, and for user entries one plain and one compressed copy per hostile
 * name, then the good names.
 */
#include "stub_archives.h"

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
    // Compressed once before the loop; every ".gz" entry shares these same stored bytes.
    const std::string packed = archive.Store("hostile", FLAG_COMPRESSED);
    for (const auto& c : kHostileEntryNames) {
        const std::string name(c.name);
        if (name.empty()) continue;
        entries.push_back({name, "hostile", 0});
        entries.push_back({name + ".gz", packed, FLAG_COMPRESSED});
    }
    int n = 0;
    for (const auto& c : kGoodEntryNames) entries.push_back({std::string(c.name), "good " + std::to_string(n++), 0});
    return entries;
}
