// engine-call: one call of vaskorn10.dll from the command line, for scripts and benchmarks.
//   engine-call crypt <code> <64 hex digits: key record> <input> <output>
//   engine-call digest <file>        prints the file fingerprint in hex
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "loaded_engine.h"

namespace {

// Exit code 2 is shared with an engine that cannot be loaded; 1 is kept for an engine call that
// returns non-zero.
int Usage() {
    std::fprintf(stderr,
                 "usage: engine-call crypt <code> <key record, 64 hex digits> <input> <output>\n"
                 "       engine-call digest <file>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    // argc counts the program name: crypt takes four more arguments, digest one.
    if (!((command == "crypt" && argc == 6) || (command == "digest" && argc == 3))) return Usage();

    LoadedEngine engine;
    if (!engine.Problem().empty()) {
        std::fprintf(stderr, "engine-call: %s\n", engine.Problem().c_str());
        return 2;
    }

    if (command == "digest") {
        unsigned char fingerprint[16];
        const int result = engine.digestFile(argv[2], fingerprint);
        if (result != 0) {
            std::fprintf(stderr, "engine-call: digestFile returned %d\n", result);
            return 1;
        }
        std::printf("%s\n", ToHex(fingerprint, sizeof fingerprint).c_str());
        return 0;
    }

    char* end = nullptr;
    const long code = std::strtol(argv[2], &end, 10);
    unsigned char record[32];
    // strtol must have read all of argv[2]: "5" passes, while "5x" leaves end on 'x' and is
    // rejected, as is an empty code. The key record must be exactly 64 hex digits.
    if (*argv[2] == '\0' || *end != '\0' || !FromHex(argv[3], record, sizeof record)) return Usage();
    const int result = engine.DesCrypto(argv[4], argv[5], record, static_cast<int>(code));
    // The key record is wiped whatever DesCrypto returned.
    std::memset(record, 0, sizeof record);
    if (result != 0) {
        std::fprintf(stderr, "engine-call: DesCrypto returned %d\n", result);
        return 1;
    }
    return 0;
}
