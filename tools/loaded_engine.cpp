/*
 * Loads the engine library by file name and resolves the three exports the tools call, recording a
 * one-line problem instead of failing. It also turns bytes into lowercase hex and back for
 * fingerprints and key records given on the command line.
 */
#include "loaded_engine.h"

namespace {
constexpr char kEngineLibrary[] = "vaskorn10.dll";
}  // namespace

LoadedEngine::LoadedEngine() : library_(kEngineLibrary) {
    if (!library_.Loaded()) {
        problem_ = std::string("cannot load ") + kEngineLibrary + " from the program's folder";
        return;
    }
    // Exports are looked up only once the library has loaded; a single missing one leaves Problem
    // non-empty, while the other pointers may still be set.
    DesCrypto = library_.Export<DesCryptoFn>("DesCrypto");
    digestFile = library_.Export<DigestFileFn>("digestFile");
    GenerateRandom = library_.Export<GenerateRandomFn>("GenerateRandom");
    if (!DesCrypto || !digestFile || !GenerateRandom)
        problem_ = std::string(kEngineLibrary) + " lacks an export";
}

std::string ToHex(const uint8_t* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        // High nibble first: byte 0xA7 gives "a7".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool FromHex(const std::string& hex, uint8_t* bytes, size_t length) {
    if (hex.size() != 2 * length) return false;
    // Either case is accepted and anything else is -1; bytes may already be partly written when
    // false is returned.
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < length; ++i) {
        const int high = nibble(hex[2 * i]);
        const int low = nibble(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}
