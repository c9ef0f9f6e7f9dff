// roundtrip-demo [file]: encrypts a file with each algorithm of vaskorn10.dll under a fresh
// session key, decrypts it again and checks that the original comes back. Without a file
// argument it makes a sample file. Exits non-zero on any failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "loaded_engine.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// The decrypt code of each algorithm is its encrypt code plus one.
struct Algorithm {
    const char* name;
    int encryptCode;
};

const Algorithm kAlgorithms[] = {{"DES", 1}, {"DES-X", 3}, {"3DES", 5}, {"2DES", 7}};

bool WriteSample(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    for (int line = 1; line <= 150; ++line)
        std::fprintf(file, "Sample line %d of the round trip through the crypto engine.\n", line);
    std::fputc('!', file);  // not a whole number of 8-byte blocks
    // fclose's result is checked because buffered writes can first fail when they are flushed at
    // close.
    return std::fclose(file) == 0;
}

// The restored file must be the original followed by zeros up to a whole block.
bool RestoredMatches(const std::string& originalPath, const std::string& restoredPath,
                     std::string& why) {
    const int64_t originalSize = plat::FileSize(originalPath);
    const int64_t restoredSize = plat::FileSize(restoredPath);
    // Decryption keeps whole 8-byte blocks: a 1001-byte original must restore to (1001 + 7) / 8 *
    // 8 = 1008 bytes, while a 1000-byte one stays 1000.
    if (restoredSize != (originalSize + 7) / 8 * 8) {
        why = "restored size " + std::to_string(restoredSize);
        return false;
    }
    FILE* original = std::fopen(originalPath.c_str(), "rb");
    FILE* restored = std::fopen(restoredPath.c_str(), "rb");
    bool same = original && restored;
    unsigned char a[4096], b[4096];
    int64_t compared = 0;
    // Each chunk of the original is compared with the same number of bytes from the restored file;
    // a short read on either side ends the match.
    while (same && compared < originalSize) {
        const size_t got = std::fread(a, 1, sizeof a, original);
        if (got == 0 || std::fread(b, 1, got, restored) != got || std::memcmp(a, b, got) != 0) {
            same = false;
            break;
        }
        compared += static_cast<int64_t>(got);
    }
    if (same) {
        // Whatever follows the original's length must be zero padding.
        int c;
        while ((c = std::fgetc(restored)) != EOF) same = same && c == 0;
    }
    if (original) std::fclose(original);
    if (restored) std::fclose(restored);
    if (!same) why = "restored bytes differ from the original";
    return same;
}

int Run(int argc, char** argv, const std::string& workFolder) {
    LoadedEngine engine;
    if (!engine.Problem().empty()) {
        std::fprintf(stderr, "roundtrip-demo: %s\n", engine.Problem().c_str());
        return 2;
    }

    // Without an argument, the sample is written into the work folder, which main removes at the
    // end; a file named on the command line is left in place.
    std::string input = argc > 1 ? argv[1] : workFolder + "sample.txt";
    if (argc <= 1 && !WriteSample(input)) {
        std::fprintf(stderr, "roundtrip-demo: cannot write the sample file %s\n", input.c_str());
        return 2;
    }
    // Also catches a path argument that does not exist, before the engine is asked to read it.
    if (!plat::FileExists(input)) {
        std::fprintf(stderr, "roundtrip-demo: no such file: %s\n", input.c_str());
        return 2;
    }

    unsigned char fingerprint[16];
    if (engine.digestFile(input.c_str(), fingerprint) != 0) {
        std::fprintf(stderr, "roundtrip-demo: cannot read %s\n", input.c_str());
        return 2;
    }
    std::printf("%s %s: %lld bytes, fingerprint %s\n", argc > 1 ? "input" : "sample file",
                input.c_str(), static_cast<long long>(plat::FileSize(input)),
                ToHex(fingerprint, 16).c_str());

    unsigned char sessionKey[32];
    engine.GenerateRandom(sessionKey);
    std::printf("session key: 32 bytes drawn with GenerateRandom\n");

    const std::string encrypted = workFolder + "encrypted";
    const std::string restored = workFolder + "restored";
    int failures = 0;
    for (const Algorithm& algorithm : kAlgorithms) {
        const int decryptCode = algorithm.encryptCode + 1;
        const int encryptResult =
            engine.DesCrypto(input.c_str(), encrypted.c_str(), sessionKey, algorithm.encryptCode);
        // Decryption runs only after a successful encryption; otherwise the encryption's error is
        // carried as the decrypt result.
        const int decryptResult =
            encryptResult == 0 ? engine.DesCrypto(encrypted.c_str(), restored.c_str(), sessionKey, decryptCode)
                               : encryptResult;
        std::string why;
        const bool ok = decryptResult == 0 && RestoredMatches(input, restored, why);
        // A non-zero engine result replaces any reason RestoredMatches could give, since that
        // check was skipped.
        if (decryptResult != 0) why = "DesCrypto returned " + std::to_string(decryptResult);
        // Each algorithm overwrites the same encrypted and restored files, so the sizes printed
        // are this round's.
        std::printf("%-5s codes %d/%d: encrypted to %lld bytes, decrypted to %lld bytes, cut to %lld: %s\n",
                    algorithm.name, algorithm.encryptCode, decryptCode,
                    static_cast<long long>(plat::FileSize(encrypted)),
                    static_cast<long long>(plat::FileSize(restored)),
                    static_cast<long long>(plat::FileSize(input)),
                    ok ? "equal to the input" : ("FAILED, " + why).c_str());
        if (!ok) ++failures;
    }
    // The session key is wiped once every algorithm has used it.
    std::memset(sessionKey, 0, sizeof sessionKey);
    std::printf("%s\n", failures == 0 ? "all round trips ok" : "round trip FAILED");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Every file the run writes, including the sample, encrypted and restored files, lives in this
    // folder, which is removed below whatever Run returns.
    const std::string workFolder = plat::CreateUniqueTempFolder(plat::TempFolder());
    if (workFolder.empty()) {
        std::fprintf(stderr, "roundtrip-demo: cannot create a work folder\n");
        return 2;
    }
    const int result = Run(argc, argv, workFolder);
    plat::RemoveFolderTree(workFolder);
    return result;
}
