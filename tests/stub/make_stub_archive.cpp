// Writes a self-decrypting file the builder would never make, for the process tests:
//   make_stub_archive hostile|libraries <stub program> <output> <pass phrase>
// hostile: the hostile-names table (and good names) as user entries; libraries: nothing
// but the two support libraries.
#include <cstdio>
#include <string>

#include "hand_archive.h"
#include "scratch_folder.h"
#include "stub_archives.h"
#include "test_files.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s hostile|libraries STUB OUTPUT PASSPHRASE\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    const std::string stub = ReadFile(argv[2]);
    ScratchFolder work("mkstub");
    HandArchive archive(SEALVANE_BIN_DIR, argv[4], work / "work/");
    std::vector<HandEntry> entries = SupportLibraryEntries();
    if (stub.empty() || entries[0].stored.empty() || entries[1].stored.empty()) return 1;
    if (kind == "hostile") {
        const auto hostile = HostileNameEntries(archive);
        entries.insert(entries.end(), hostile.begin(), hostile.end());
    } else if (kind != "libraries") {
        return 2;
    }
    return archive.Write(argv[3], entries, stub) ? 0 : 1;
}
