/*
 * Loads the engine library once per process, resolves nine named exports into an Engine table and
 * supplies byte helpers and a test fixture. LoadedEngine's function-local static performs the load
 * on first use and returns null if any export is missing; SetUp turns a null into a failed
 * assertion. The fixture writes inputs to files and runs openssl enc and md5sum as outside
 * oracles. One counter numbers every tool run, so each run reads and writes its own file names.
 */
#include "engine_test_support.h"

#include <algorithm>

#include "platform/library.h"

namespace enginetest {

// A string literal joined at compile time to the SEALVANE_BIN_DIR build macro.
std::string EnginePath() { return SEALVANE_BIN_DIR "/vaskorn10.dll"; }

namespace {

struct LoadedLibrary {
    // Declared before engine so it is constructed first, as members are built in declaration
    // order, and already exists when the constructor body asks it for exports.
    plat::ScopedLibrary library{EnginePath()};
    Engine engine;
    bool complete = false;

    LoadedLibrary() {
        engine.DesCrypto = library.Export<DesCryptoFn>("DesCrypto");
        engine.digestFile = library.Export<DigestFileFn>("digestFile");
        engine.digestFileWithLen = library.Export<DigestFileWithLenFn>("digestFileWithLen");
        engine.digestPWD = library.Export<DigestPWDFn>("digestPWD");
        engine.GenerateRandom = library.Export<GenerateRandomFn>("GenerateRandom");
        engine.EncryptKey = library.Export<EncryptKeyFn>("EncryptKey");
        engine.SetCancelFlag = library.Export<SetCancelFlagFn>("SetCancelFlag");
        engine.SetInputFollow = library.Export<SetInputFollowFn>("SetInputFollow");
        engine.SetOutputLimit = library.Export<SetOutputLimitFn>("SetOutputLimit");
        // True only when all nine lookups returned non-null.
        complete = engine.DesCrypto && engine.digestFile && engine.digestFileWithLen && engine.digestPWD &&
                   engine.GenerateRandom && engine.EncryptKey && engine.SetCancelFlag && engine.SetInputFollow &&
                   engine.SetOutputLimit;
    }
};

}  // namespace

const Engine* LoadedEngine() {
    // C++ initializes this once, thread-safely, on the first call, and the library stays loaded
    // until the program exits.
    static LoadedLibrary loaded;
    return loaded.complete ? &loaded.engine : nullptr;
}

Bytes FromHex(const std::string& hex) {
    Bytes out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    // Pairs up hex digits after the spaces are dropped, so "0f 1e" gives {0x0f, 0x1e}; an odd last
    // digit is ignored.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes Slice(const Bytes& bytes, size_t offset, size_t length) {
    // Does no bounds check: offset + length must not exceed bytes.size().
    return Bytes(bytes.begin() + offset, bytes.begin() + offset + length);
}

Bytes PatternBytes(size_t size, uint32_t seed) {
    // Calls the global PatternBytes, which returns a std::string, and copies its characters into
    // bytes.
    const std::string pattern = ::PatternBytes(size, seed);
    return Bytes(pattern.begin(), pattern.end());
}

Bytes ZeroPadded(Bytes bytes) {
    // Rounds the size up to a multiple of 8, filling with zeros: 257 becomes 264, 8 stays 8 and 0
    // stays 0.
    bytes.resize((bytes.size() + 7) / 8 * 8, 0);
    return bytes;
}

void EngineTest::SetUp() {
    engine_ = LoadedEngine();
    ASSERT_NE(engine_, nullptr) << "cannot load " << EnginePath() << " with all its exports";
    ASSERT_FALSE(scratch_.Path().empty());
}

std::string EngineTest::MakeFile(const std::string& name, const Bytes& bytes) {
    const std::string path = PathOf(name);
    WriteFile(path, bytes);
    return path;
}

Bytes EngineTest::OpensslEnc(const std::string& cipher, bool encrypt, const Bytes& key,
                                 const Bytes& iv, const Bytes& input) {
    const std::string n = std::to_string(++toolRuns_);
    const std::string in = MakeFile("openssl-in-" + n, input);
    const std::string out = PathOf("openssl-out-" + n);
    // -nopad keeps openssl from adding or removing padding, since callers pass whole blocks. -K
    // and -iv supply the raw key and IV as hex, so no pass-phrase derivation takes place.
    std::vector<std::string> argv = {"openssl", "enc", "-" + cipher, encrypt ? "-e" : "-d",
                                     "-nopad", "-K", ToHex(key), "-iv", ToHex(iv),
                                     "-in", in, "-out", out};
    // Single DES and DES-X live in OpenSSL 3's legacy provider.
    if (cipher == "des-cbc" || cipher == "desx-cbc")
        argv.insert(argv.end(), {"-provider", "legacy", "-provider", "default"});
    EXPECT_EQ(RunCommand(argv), 0) << "openssl enc -" << cipher << " failed";
    return ReadFileBytes(out);
}

Bytes EngineTest::Md5sum(const Bytes& input) {
    const std::string n = std::to_string(++toolRuns_);
    const std::string in = MakeFile("md5sum-in-" + n, input);
    const std::string out = PathOf("md5sum-out-" + n);
    EXPECT_EQ(RunCommand({"md5sum", "-b", in}, out), 0);
    const Bytes text = ReadFileBytes(out);
    // Decodes only the first 32 characters of md5sum's output line, the hex digest, and ignores
    // the rest.
    return FromHex(std::string(text.begin(), text.begin() + std::min<size_t>(32, text.size())));
}

}  // namespace enginetest
