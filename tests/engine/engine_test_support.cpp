#include "engine_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/files.h"
#include "platform/library.h"
#include "platform/paths.h"

extern char** environ;

namespace enginetest {

std::string EnginePath() { return SEALVANE_BIN_DIR "/vaskorn10.dll"; }

namespace {

struct LoadedLibrary {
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
        complete = engine.DesCrypto && engine.digestFile && engine.digestFileWithLen &&
                   engine.digestPWD && engine.GenerateRandom && engine.EncryptKey;
    }
};

}  // namespace

const Engine* LoadedEngine() {
    static LoadedLibrary loaded;
    return loaded.complete ? &loaded.engine : nullptr;
}

Bytes FromHex(const std::string& hex) {
    Bytes out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const uint8_t* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string ToHex(const Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes Slice(const Bytes& bytes, size_t offset, size_t length) {
    return Bytes(bytes.begin() + offset, bytes.begin() + offset + length);
}

Bytes PatternBytes(size_t size, uint32_t seed) {
    Bytes out(size);
    uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 7);
    }
    return out;
}

Bytes ZeroPadded(Bytes bytes) {
    bytes.resize((bytes.size() + 7) / 8 * 8, 0);
    return bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& stdinPath,
               const std::string& stdoutPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void EngineTest::SetUp() {
    engine_ = LoadedEngine();
    ASSERT_NE(engine_, nullptr) << "cannot load " << EnginePath() << " with all six exports";
    folder_ = plat::CreateUniqueTempFolder(plat::TempFolder());
    ASSERT_FALSE(folder_.empty());
}

void EngineTest::TearDown() {
    if (!folder_.empty()) plat::RemoveFolderTree(folder_);
}

std::string EngineTest::MakeFile(const std::string& name, const Bytes& bytes) {
    const std::string path = PathOf(name);
    WriteFile(path, bytes);
    return path;
}

Bytes EngineTest::OpensslEnc(const std::string& cipher, bool encrypt, const Bytes& key,
                                 const Bytes& iv, const Bytes& input) {
    const std::string n = std::to_string(++scratch_);
    const std::string in = MakeFile("openssl-in-" + n, input);
    const std::string out = PathOf("openssl-out-" + n);
    std::vector<std::string> argv = {"openssl", "enc", "-" + cipher, encrypt ? "-e" : "-d",
                                     "-nopad", "-K", ToHex(key), "-iv", ToHex(iv),
                                     "-in", in, "-out", out};
    // Single DES and DES-X live in OpenSSL 3's legacy provider.
    if (cipher == "des-cbc" || cipher == "desx-cbc")
        argv.insert(argv.end(), {"-provider", "legacy", "-provider", "default"});
    EXPECT_EQ(RunProgram(argv), 0) << "openssl enc -" << cipher << " failed";
    return ReadFile(out);
}

Bytes EngineTest::Md5sum(const Bytes& input) {
    const std::string n = std::to_string(++scratch_);
    const std::string in = MakeFile("md5sum-in-" + n, input);
    const std::string out = PathOf("md5sum-out-" + n);
    EXPECT_EQ(RunProgram({"md5sum", "-b", in}, "", out), 0);
    const Bytes text = ReadFile(out);
    return FromHex(std::string(text.begin(), text.begin() + std::min<size_t>(32, text.size())));
}

}  // namespace enginetest
