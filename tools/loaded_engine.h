#pragma once
// vaskorn10.dll loaded from the program's own folder, with the exports the tools call.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/library.h"
#include "vaskorn10/engine_api.h"

class LoadedEngine {
public:
    LoadedEngine();
    // "" when the library and every export were found, else what is missing.
    const std::string& Problem() const { return problem_; }

    DesCryptoFn DesCrypto = nullptr;
    DigestFileFn digestFile = nullptr;
    GenerateRandomFn GenerateRandom = nullptr;

private:
    plat::ScopedLibrary library_;
    std::string problem_;
};

std::string ToHex(const uint8_t* bytes, size_t length);
// Exactly 2 * length hex digits into bytes; false otherwise.
bool FromHex(const std::string& hex, uint8_t* bytes, size_t length);
