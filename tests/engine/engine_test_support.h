#pragma once
// Shared by the engine tests: the built vaskorn10.dll loaded at run time, a private
// temporary folder per test, byte and hex helpers, and the reference command-line tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_command.h"
#include "scratch_folder.h"
#include "test_bytes.h"
#include "test_files.h"
#include "vaskorn10/engine_api.h"

namespace enginetest {

using Bytes = std::vector<uint8_t>;

// The entry points of SEALVANE_BIN_DIR/vaskorn10.dll, loaded once per test program.
struct Engine {
    DesCryptoFn DesCrypto = nullptr;
    DigestFileFn digestFile = nullptr;
    DigestFileWithLenFn digestFileWithLen = nullptr;
    DigestPWDFn digestPWD = nullptr;
    GenerateRandomFn GenerateRandom = nullptr;
    EncryptKeyFn EncryptKey = nullptr;
    SetCancelFlagFn SetCancelFlag = nullptr;
    SetInputFollowFn SetInputFollow = nullptr;
    SetOutputLimitFn SetOutputLimit = nullptr;
};
// nullptr when the library or one of its exports cannot be loaded.
const Engine* LoadedEngine();
std::string EnginePath();

Bytes FromHex(const std::string& hex);
Bytes Concat(const Bytes& a, const Bytes& b);
Bytes Slice(const Bytes& bytes, size_t offset, size_t length);
// The shared deterministic pattern, as bytes.
Bytes PatternBytes(size_t size, uint32_t seed);
// The bytes followed by zeros up to the next multiple of 8.
Bytes ZeroPadded(Bytes bytes);

// The loaded engine and a fresh private folder for each test, removed afterwards.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::string PathOf(const std::string& name) const { return scratch_ / name; }
    // Writes bytes to a new file in the folder and returns its path.
    std::string MakeFile(const std::string& name, const Bytes& bytes);

    // `openssl enc -<cipher> -nopad` over the bytes (a multiple of 8 long).
    Bytes OpensslEnc(const std::string& cipher, bool encrypt, const Bytes& key, const Bytes& iv,
                     const Bytes& input);
    // MD5 of the bytes as computed by `md5sum`.
    Bytes Md5sum(const Bytes& input);

    const Engine* engine_ = nullptr;
    ScratchFolder scratch_;

private:
    int toolRuns_ = 0;
};

}  // namespace enginetest
