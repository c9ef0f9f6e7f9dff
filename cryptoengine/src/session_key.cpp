// Session keys: drawing one, and wrapping it under the pass-phrase key material.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crypto_backend.h"
#include "des_cbc_chain.h"
#include "random_pool.h"
#include "vaskorn10/engine_api.h"

namespace {
constexpr size_t kSessionKeySize = 32;
}  // namespace

extern "C" int GenerateRandom(unsigned char* out32) {
    vaskorn::RandomPool pool;  // fresh for every call
    if (!vaskorn::SeedPool(pool, vaskorn::SystemSeedSources())) {
        // A key drawn from the clock alone could be guessed; never hand one out.
        std::fputs("vaskorn10: the system random source failed; no session key can be drawn\n",
                   stderr);
        std::abort();
    }
    pool.Fill(out32, kSessionKeySize);
    return 0;
}

extern "C" int EncryptKey(const unsigned char* keyMaterial32, const unsigned char* in32,
                          unsigned char* out32, int direction) {
    uint8_t block[kSessionKeySize];
    std::memcpy(block, in32, sizeof block);
    {
        vaskorn::DesCbcChain chain(vaskorn::DesAlgorithm::TripleDes,
                                   (direction & 1) ? vaskorn::CipherDirection::Encrypt
                                                   : vaskorn::CipherDirection::Decrypt,
                                   keyMaterial32, keyMaterial32 + 8);
        chain.Transform(block, block, sizeof block);
    }
    std::memcpy(out32, block, sizeof block);
    vaskorn::WipeSecret(block, sizeof block);
    return 0;
}
