// The DES primitive and its CBC chains come from libcrypto's low-level DES API. The EVP
// DES-CBC and DES-X ciphers of OpenSSL 3 live in the legacy provider, which a library
// carrying a static libcrypto cannot load.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "des_cbc_chain.h"

#include <openssl/crypto.h>

#include <cstring>

namespace vaskorn {

namespace {

void SetKey(const uint8_t* key, DES_key_schedule* schedule) {
    DES_cblock block;
    std::memcpy(block, key, sizeof block);
    DES_set_key_unchecked(&block, schedule);  // parity bits are ignored
    OPENSSL_cleanse(block, sizeof block);
}

}  // namespace

DesCbcChain::DesCbcChain(DesAlgorithm algorithm, CipherDirection direction,
                         const uint8_t iv[kDesBlockSize], const uint8_t* key)
    : algorithm_(algorithm),
      direction_(direction == CipherDirection::Encrypt ? DES_ENCRYPT : DES_DECRYPT) {
    std::memset(&schedule2_, 0, sizeof schedule2_);
    std::memset(&schedule3_, 0, sizeof schedule3_);
    std::memset(inputWhitening_, 0, sizeof inputWhitening_);
    std::memset(outputWhitening_, 0, sizeof outputWhitening_);
    std::memcpy(chain_, iv, sizeof chain_);

    SetKey(key, &schedule1_);
    switch (algorithm_) {
    case DesAlgorithm::Des:
        break;
    case DesAlgorithm::DesX:
        std::memcpy(inputWhitening_, key + 8, sizeof inputWhitening_);
        std::memcpy(outputWhitening_, key + 16, sizeof outputWhitening_);
        break;
    case DesAlgorithm::TripleDes:
        SetKey(key + 8, &schedule2_);
        SetKey(key + 16, &schedule3_);
        break;
    }
}

DesCbcChain::~DesCbcChain() {
    OPENSSL_cleanse(&schedule1_, sizeof schedule1_);
    OPENSSL_cleanse(&schedule2_, sizeof schedule2_);
    OPENSSL_cleanse(&schedule3_, sizeof schedule3_);
    OPENSSL_cleanse(chain_, sizeof chain_);
    OPENSSL_cleanse(inputWhitening_, sizeof inputWhitening_);
    OPENSSL_cleanse(outputWhitening_, sizeof outputWhitening_);
}

void DesCbcChain::Transform(const uint8_t* in, uint8_t* out, size_t length) {
    // Each of these calls leaves the last ciphertext block in chain_, so the next call
    // continues the same chain.
    const long count = static_cast<long>(length);
    switch (algorithm_) {
    case DesAlgorithm::Des:
        DES_ncbc_encrypt(in, out, count, &schedule1_, &chain_, direction_);
        break;
    case DesAlgorithm::DesX:
        DES_xcbc_encrypt(in, out, count, &schedule1_, &chain_, &inputWhitening_,
                         &outputWhitening_, direction_);
        break;
    case DesAlgorithm::TripleDes:
        DES_ede3_cbc_encrypt(in, out, count, &schedule1_, &schedule2_, &schedule3_, &chain_,
                             direction_);
        break;
    }
}

}  // namespace vaskorn
