// The crypto backend on libcrypto. DES and its CBC chains come from the low-level DES API:
// the EVP DES-CBC and DES-X ciphers of OpenSSL 3 live in the legacy provider, which a
// library carrying a static libcrypto cannot load. MD5 likewise needs no provider, no
// initialisation and no heap, which suits a library loaded and unloaded per call.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/des.h>
#include <openssl/md5.h>

#include <cstring>

#include "crypto_backend.h"
#include "des_cbc_chain.h"
#include "md5_stream.h"

namespace vaskorn {

void WipeSecret(void* data, size_t length) { OPENSSL_cleanse(data, length); }

struct DesCbcChain::State {
    DesAlgorithm algorithm;
    int direction;  // DES_ENCRYPT or DES_DECRYPT
    DES_key_schedule schedule1;
    DES_key_schedule schedule2;
    DES_key_schedule schedule3;
    DES_cblock chain;
    DES_cblock inputWhitening;
    DES_cblock outputWhitening;
};
DesCbcChain::State& DesCbcChain::state() {
    static_assert(sizeof(State) <= sizeof state_, "DES chain state");
    return *reinterpret_cast<State*>(state_);
}

namespace {

void SetKey(const uint8_t* key, DES_key_schedule* schedule) {
    DES_cblock block;
    std::memcpy(block, key, sizeof block);
    DES_set_key_unchecked(&block, schedule);  // parity bits are ignored, weak keys taken
    OPENSSL_cleanse(block, sizeof block);
}

}  // namespace

DesCbcChain::DesCbcChain(DesAlgorithm algorithm, CipherDirection direction,
                         const uint8_t iv[kDesBlockSize], const uint8_t* key) {
    std::memset(state_, 0, sizeof state_);
    State& s = state();
    s.algorithm = algorithm;
    s.direction = direction == CipherDirection::Encrypt ? DES_ENCRYPT : DES_DECRYPT;
    std::memcpy(s.chain, iv, sizeof s.chain);

    SetKey(key, &s.schedule1);
    switch (algorithm) {
    case DesAlgorithm::Des:
        break;
    case DesAlgorithm::DesX:
        std::memcpy(s.inputWhitening, key + 8, sizeof s.inputWhitening);
        std::memcpy(s.outputWhitening, key + 16, sizeof s.outputWhitening);
        break;
    case DesAlgorithm::TripleDes:
        SetKey(key + 8, &s.schedule2);
        SetKey(key + 16, &s.schedule3);
        break;
    }
}

DesCbcChain::~DesCbcChain() { OPENSSL_cleanse(state_, sizeof state_); }

void DesCbcChain::Transform(const uint8_t* in, uint8_t* out, size_t length) {
    // Each of these calls leaves the last ciphertext block in chain, so the next call
    // continues the same chain.
    State& s = state();
    const long count = static_cast<long>(length);
    switch (s.algorithm) {
    case DesAlgorithm::Des:
        DES_ncbc_encrypt(in, out, count, &s.schedule1, &s.chain, s.direction);
        break;
    case DesAlgorithm::DesX:
        DES_xcbc_encrypt(in, out, count, &s.schedule1, &s.chain, &s.inputWhitening,
                         &s.outputWhitening, s.direction);
        break;
    case DesAlgorithm::TripleDes:
        DES_ede3_cbc_encrypt(in, out, count, &s.schedule1, &s.schedule2, &s.schedule3, &s.chain,
                             s.direction);
        break;
    }
}

struct Md5Stream::State {
    MD5_CTX context;
};
Md5Stream::State& Md5Stream::state() {
    static_assert(sizeof(State) <= sizeof state_, "MD5 state");
    return *reinterpret_cast<State*>(state_);
}

Md5Stream::Md5Stream() { MD5_Init(&state().context); }

Md5Stream::~Md5Stream() { OPENSSL_cleanse(state_, sizeof state_); }

void Md5Stream::Update(const void* data, size_t length) {
    if (length > 0) MD5_Update(&state().context, data, length);
}

void Md5Stream::Finish(uint8_t digest[kMd5Size]) { MD5_Final(digest, &state().context); }

}  // namespace vaskorn
