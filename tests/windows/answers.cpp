// Prints what the built engine and compression component answer to a fixed table of calls:
// every algorithm code both ways at sizes around each block and buffer boundary, weak and
// parity-broken keys, the digests, the key wrap, gzip around its buffer and thread
// boundaries, failures and stops. The same source runs on Linux and, built for Windows,
// under wine; the two outputs must be equal line for line. Outputs are condensed to their
// size and a 64-bit FNV-1a hash (a mismatch shows which case differs).
//   windows-answers <folder of the libraries> <empty work folder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/library.h"
#include "platform/openfile.h"
#include "platform/paths.h"
#include "vaskorn10/engine_api.h"

namespace {

using Bytes = std::vector<uint8_t>;
using CompressFn = int (*)(const char*, const char*, int);

// Set once in main before any PathOf call. Every file the program makes lives directly in this
// folder.
std::string g_work;  // ends in the folder separator

// Two lowercase digits per byte, high nibble first; for example, 0x3c becomes "3c".
std::string Hex(const uint8_t* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

// Reads pairs of characters and stops when fewer than two remain, so a trailing odd digit is
// dropped: "0a1" gives the single byte 0x0a.
Bytes FromHex(const char* hex) {
    Bytes bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

// Uses the standard 64-bit FNV-1a start value and multiplier (xor with each byte, then multiply).
// The result prints as "<size>:<16 hex digits>", so equal lines mean equal length and equal hash.
std::string Condensed(const Bytes& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (const uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    char text[64];
    std::snprintf(text, sizeof text, "%zu:%016llx", bytes.size(), static_cast<unsigned long long>(hash));
    return text;
}

// Deterministic bytes: text-like (compressible) when `text`, else spread over all values.
Bytes Pattern(size_t size, bool text) {
    // A fixed seed and a linear congruential step give the same bytes on every platform. Text mode
    // picks one of the 14 characters from bits 16 and up of the state. Otherwise the byte is bits
    // 23 to 30.
    Bytes bytes(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] =
            text ? static_cast<uint8_t>("etaoin shrdlu\n"[(state >> 16) % 14]) : static_cast<uint8_t>(state >> 23);
    }
    return bytes;
}

std::string PathOf(const std::string& name) { return g_work + name; }

// An empty vector skips fwrite. A failed fclose counts as failure even when every byte was
// written.
bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = plat::OpenFile(path.c_str(), "wb");
    if (!file) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The file's bytes; "missing" is told apart by the flag.
Bytes ReadFile(const std::string& path, bool* found = nullptr) {
    Bytes bytes;
    std::FILE* file = plat::OpenFile(path.c_str(), "rb");
    // A missing file and an empty one both return no bytes; only the flag tells them apart.
    if (found) *found = file != nullptr;
    if (!file) return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

// The path is returned even when writing fails, so the calls that follow still run and print their
// answers beside the "cannot write" line.
std::string MakeFile(const std::string& name, const Bytes& bytes) {
    const std::string path = PathOf(name);
    if (!WriteFile(path, bytes)) std::printf("cannot write %s\n", name.c_str());
    return path;
}

// Entry points resolved from the engine library by Need. None is null once main has built this.
struct Engine {
    DesCryptoFn desCrypto;
    DigestFileFn digestFile;
    DigestFileWithLenFn digestFileWithLen;
    DigestPWDFn digestPWD;
    GenerateRandomFn generateRandom;
    EncryptKeyFn encryptKey;
    SetCancelFlagFn setCancelFlag;
};

// IV, X, Y, Z: an ordinary record whose Y and Z have broken parity bits; weak keys; a
// semi-weak X and Y == Z, a weak key (triple DES then collapses to DES).
const char* const kRecords[] = {
    "0123456789abcdef"
    "133457799bbcdff1"
    "f0e1d2c3b4a59687"
    "8796a5b4c3d2e1f0",
    "a5a5a5a55a5a5a5a"
    "0101010101010101"
    "fefefefefefefefe"
    "1f1f1f1f0e0e0e0e",
    "0000000000000000"
    "01fe01fe01fe01fe"
    "e0e0e0e0f1f1f1f1"
    "e0e0e0e0f1f1f1f1",
};

// Small sizes sit on both sides of 8 and 256 bytes and of 1000 and 4096. The large sizes are run
// for the first record only. Every code from 1 to 9 is tried on each record and size.
void DesCryptoAnswers(const Engine& engine) {
    const size_t smallSizes[] = {0, 1, 7, 8, 9, 255, 256, 257, 1000, 4097};
    const size_t largeSizes[] = {131071, 131072, 2097152, 2097153};  // parallel pieces, batches
    for (size_t r = 0; r < sizeof kRecords / sizeof kRecords[0]; ++r) {
        const Bytes record = FromHex(kRecords[r]);
        std::vector<size_t> sizes(std::begin(smallSizes), std::end(smallSizes));
        if (r == 0) sizes.insert(sizes.end(), std::begin(largeSizes), std::end(largeSizes));
        for (const size_t size : sizes) {
            // The input is rewritten for each size under the same name. The output is removed
            // after each call, so no answer reads a file left from an earlier one.
            const std::string input = MakeFile("plain", Pattern(size, false));
            for (int code = 1; code <= 9; ++code) {
                const std::string output = PathOf("out");
                const int result = engine.desCrypto(input.c_str(), output.c_str(), record.data(), code);
                std::printf("DesCrypto record %zu size %zu code %d: %d %s\n", r, size, code, result,
                            Condensed(ReadFile(output)).c_str());
                plat::RemoveFile(output.c_str());
            }
        }
    }
    const Bytes record = FromHex(kRecords[0]);
    const std::string input = MakeFile("plain", Pattern(100, false));
    const std::string output = PathOf("out");
    // Codes just outside 1..9, and a negative one, print only the result value.
    for (const int code : {0, 10, -1}) {
        std::printf("DesCrypto bad code %d: %d\n", code,
                    engine.desCrypto(input.c_str(), output.c_str(), record.data(), code));
        plat::RemoveFile(output.c_str());
    }
    std::printf("DesCrypto missing input: %d\n",
                engine.desCrypto(PathOf("missing").c_str(), output.c_str(), record.data(), 1));
    std::printf("DesCrypto output in a missing folder: %d\n",
                engine.desCrypto(input.c_str(), PathOf("missing/out").c_str(), record.data(), 1));
    // Raising the cancel flag before the call shows how a stopped operation ends. Clearing it
    // afterwards keeps later calls from being stopped too.
    const int raised = 1;
    engine.setCancelFlag(&raised);
    const int stopped = engine.desCrypto(input.c_str(), output.c_str(), record.data(), 2);
    engine.setCancelFlag(nullptr);
    bool left = false;
    // Only the found flag matters here: whether a stopped call leaves its output behind.
    ReadFile(output, &left);
    std::printf("DesCrypto stopped: %d output left %d\n", stopped, left ? 1 : 0);
}

void DigestAnswers(const Engine& engine) {
    // Sizes on both sides of 1000, 32768 and 131072 bytes.
    for (const size_t size : {0, 1, 999, 1000, 1001, 32768, 32769, 131073}) {
        const std::string path = MakeFile("digest", Pattern(size, false));
        uint8_t digest[16] = {};
        const int result = engine.digestFile(path.c_str(), digest);
        std::printf("digestFile size %zu: %d %s\n", size, result, Hex(digest, 16).c_str());
        // Each size is also read with lengths 0, 1, 1000, one short, one past the end, and the
        // largest unsigned value. For example, size 1000 gives 0, 1, 1000, 999, 1001 and
        // 4294967295. For size 0, "one short" stays 0 rather than wrapping.
        for (const unsigned length : {0u, 1u, 1000u, static_cast<unsigned>(size ? size - 1 : 0),
                                      static_cast<unsigned>(size + 1), 0xffffffffu}) {
            // Cleared before each call so a call that writes nothing shows zeros rather than the
            // previous digest.
            std::memset(digest, 0, sizeof digest);
            const int withLen = engine.digestFileWithLen(path.c_str(), length, digest);
            std::printf("digestFileWithLen size %zu length %u: %d %s\n", size, length, withLen,
                        Hex(digest, 16).c_str());
        }
    }
    // Zero-filled so the printed hex shows whether the failing call wrote to it.
    uint8_t untouched[16] = {};
    std::printf("digestFile missing: %d %s\n", engine.digestFile(PathOf("missing").c_str(), untouched),
                Hex(untouched, 16).c_str());
    const std::string path = MakeFile("digest", Pattern(5000, false));
    const int raised = 1;
    engine.setCancelFlag(&raised);
    std::printf("digestFile stopped: %d %s\n", engine.digestFile(path.c_str(), untouched), Hex(untouched, 16).c_str());
    engine.setCancelFlag(nullptr);

    // Besides ASCII, the phrases include UTF-8 text and bytes that are not valid UTF-8, so both
    // platforms must hash the same raw bytes.
    std::vector<std::string> phrases =
        {"", "a", "abc", "pass phrase", "P\xc3\xa4sswort \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac", "caf\xe9 \x80\xff"};
    // Generated phrases around 56, 64 and 128 characters. Each character is '!' plus a multiple of
    // 7 modulo 90, so it stays printable; i = 1 gives '('.
    for (const size_t length : {55, 56, 63, 64, 65, 128, 129}) {
        std::string phrase;
        for (size_t i = 0; i < length; ++i) phrase += static_cast<char>('!' + (i * 7) % 90);
        phrases.push_back(phrase);
    }
    for (const std::string& phrase : phrases) {
        uint8_t keyMaterial[32];
        uint8_t fingerprint[16];
        const int result = engine.digestPWD(phrase.c_str(), keyMaterial, fingerprint);
        // The phrase prints as hex so that non-ASCII bytes come out identically on both platforms.
        std::printf("digestPWD %s: %d %s %s\n",
                    Hex(reinterpret_cast<const uint8_t*>(phrase.data()), phrase.size()).c_str(), result,
                    Hex(keyMaterial, 32).c_str(), Hex(fingerprint, 16).c_str());
    }
}

void KeyAnswers(const Engine& engine) {
    uint8_t fromPhrase[32];
    uint8_t fingerprint[16];
    engine.digestPWD("pass phrase", fromPhrase, fingerprint);
    // The phrase-derived material comes first, then each 32-byte record, so the material index m
    // runs from 0 to 3.
    std::vector<Bytes> materials = {Bytes(fromPhrase, fromPhrase + 32)};
    for (const char* record : kRecords) materials.push_back(FromHex(record));
    const Bytes sessionKey = Pattern(32, false);
    for (size_t m = 0; m < materials.size(); ++m) {
        // Each material is paired with the same session key in directions 1, 2, 3 and 0.
        for (const int direction : {1, 2, 3, 0}) {
            uint8_t out[32];
            const int result = engine.encryptKey(materials[m].data(), sessionKey.data(), out, direction);
            std::printf("EncryptKey material %zu direction %d: %d %s\n", m, direction, result, Hex(out, 32).c_str());
        }
    }
    uint8_t first[32];
    uint8_t second[32];
    const int a = engine.generateRandom(first);
    const int b = engine.generateRandom(second);
    // Random bytes cannot match across platforms, so only the results and whether the two draws
    // differ are printed.
    std::printf("GenerateRandom: %d %d %s\n", a, b, std::memcmp(first, second, 32) ? "differ" : "SAME");
}

void CompressionAnswers(CompressFn compress, CompressFn uncompress, SetCancelFlagFn setCancelFlag) {
    // Compression writes "<name>.gz" into the folder it is given, and decompression writes
    // "<name>" into its folder, hence the trailing separators.
    const std::string out = plat::WithTrailingSeparator(PathOf("gz"));
    const std::string back = plat::WithTrailingSeparator(PathOf("back"));
    if (!plat::CreateFolderTree(out) || !plat::CreateFolderTree(back)) std::printf("cannot make the folders\n");
    // Sizes on both sides of 64 KiB and 1 MiB, plus one past 3 MiB. Text-like data keeps the
    // output small.
    for (const size_t size : {0, 1, 65535, 65536, 65537, 1048575, 1048576, 1048577, 3 * 1048576 + 5}) {
        const Bytes plain = Pattern(size, true);
        const std::string source = MakeFile("data.txt", plain);
        const int packed = compress(source.c_str(), out.c_str(), 0);
        const Bytes gz = ReadFile(out + "data.txt.gz");
        const int unpacked = uncompress((out + "data.txt.gz").c_str(), back.c_str(), 0);
        // At most the first 10 bytes of the .gz, the fixed gzip header, are shown; an empty or
        // short output prints what there is.
        std::printf("DllCallCompress size %zu: %d %s header %s; DllCallUnCompress: %d %s\n", size, packed,
                    Condensed(gz).c_str(), Hex(gz.data(), gz.size() < 10 ? gz.size() : 10).c_str(), unpacked,
                    ReadFile(back + "data.txt") == plain ? "same" : "DIFFERENT");
    }
    // A name with two- and three-byte UTF-8 characters checks that both libraries pass non-ASCII
    // paths through unchanged.
    const std::string name =
        "\xc3\x9c"
        "n"
        "\xc3\xaf"
        "c"
        "\xc3\xb8"
        "d"
        "\xc3\xa9"
        "-"
        "\xe2\x82\xac"
        ".txt";  // "Ünïcødé-€.txt"
    const Bytes plain = Pattern(5000, true);
    const std::string source = MakeFile(name, plain);
    const int packed = compress(source.c_str(), out.c_str(), 0);
    const int unpacked = uncompress((out + name + ".gz").c_str(), back.c_str(), 0);
    std::printf("non-ASCII name: %d %d %s\n", packed, unpacked, ReadFile(back + name) == plain ? "same" : "DIFFERENT");

    std::printf("DllCallCompress missing input: %d\n", compress(PathOf("missing").c_str(), out.c_str(), 0));
    std::printf("DllCallCompress missing folder: %d\n", compress(source.c_str(), PathOf("missing").c_str(), 0));
    const std::string notGzip = MakeFile("bad.gz", Pattern(300, true));
    std::printf("DllCallUnCompress not gzip: %d\n", uncompress(notGzip.c_str(), back.c_str(), 0));
    std::printf("DllCallUnCompress without .gz: %d\n", uncompress(source.c_str(), back.c_str(), 0));
    const Bytes whole = ReadFile(out + name + ".gz");
    // Dropping the last 3 bytes of a valid .gz cuts into its trailer.
    const std::string truncated = MakeFile("cut.txt.gz", Bytes(whole.begin(), whole.end() - 3));
    std::printf("DllCallUnCompress truncated: %d\n", uncompress(truncated.c_str(), back.c_str(), 0));
    const int raised = 1;
    setCancelFlag(&raised);
    // Writes into back rather than out so that a leftover .gz can be looked for without the
    // earlier output in the way.
    const int stopped = compress(source.c_str(), back.c_str(), 0);
    setCancelFlag(nullptr);
    bool left = false;
    ReadFile(back + name + ".gz", &left);
    std::printf("DllCallCompress stopped: %d output left %d\n", stopped, left ? 1 : 0);
}

// Resolves one export or ends the program with status 1, so a missing entry point stops the output
// before any answer lines.
template <typename Fn>
Fn Need(const plat::ScopedLibrary& library, const char* name) {
    const Fn fn = library.Export<Fn>(name);
    if (!fn) {
        std::printf("missing export %s\n", name);
        std::exit(1);
    }
    return fn;
}

}  // namespace

// Exit status 2 is for wrong usage and 1 for libraries that cannot be loaded.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: windows-answers <folder of the libraries> <empty work folder>\n");
        return 2;
    }
    const std::string libraries = plat::WithTrailingSeparator(argv[1]);
    g_work = plat::WithTrailingSeparator(argv[2]);

    const plat::ScopedLibrary engineLibrary(libraries + "vaskorn10.dll");
    const plat::ScopedLibrary compressionLibrary(libraries + "Compression.dll");
    if (!engineLibrary.Loaded() || !compressionLibrary.Loaded()) {
        std::printf("cannot load the libraries from %s\n", libraries.c_str());
        return 1;
    }
    // Elements of a braced list are evaluated left to right, so a missing export is reported in
    // the order listed here.
    const Engine engine = {Need<DesCryptoFn>(engineLibrary, "DesCrypto"),
                           Need<DigestFileFn>(engineLibrary, "digestFile"),
                           Need<DigestFileWithLenFn>(engineLibrary, "digestFileWithLen"),
                           Need<DigestPWDFn>(engineLibrary, "digestPWD"),
                           Need<GenerateRandomFn>(engineLibrary, "GenerateRandom"),
                           Need<EncryptKeyFn>(engineLibrary, "EncryptKey"),
                           Need<SetCancelFlagFn>(engineLibrary, "SetCancelFlag")};
    // The sections always run in this order, which keeps the two outputs comparable line for line;
    // later sections reuse file names such as "plain" and "digest".
    DesCryptoAnswers(engine);
    DigestAnswers(engine);
    KeyAnswers(engine);
    CompressionAnswers(Need<CompressFn>(compressionLibrary, "DllCallCompress"),
                       Need<CompressFn>(compressionLibrary, "DllCallUnCompress"),
                       Need<SetCancelFlagFn>(compressionLibrary, "SetCancelFlag"));
    return 0;
}
