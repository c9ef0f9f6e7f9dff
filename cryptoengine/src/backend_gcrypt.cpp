// The crypto backend on libgcrypt (the Windows build, where no libcrypto is packaged). It
// gives the bytes of backend_openssl.cpp: weak DES keys are allowed on every handle, parity
// bits are ignored by the cipher, and DES-X is CBC over DES with input and output whitening
// as DES_xcbc_encrypt has it.
#include <gcrypt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crypto_backend.h"
#include "des_cbc_chain.h"
#include "md5_stream.h"

namespace vaskorn {

void WipeSecret(void* data, size_t length) {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    while (length-- > 0) *bytes++ = 0;
}

namespace {

// The engine cannot report a failure of these calls (its results are fixed); they fail only
// when memory is exhausted or the library is unusable.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "vaskorn10: %s failed in the crypto library\n", what);
    std::abort();
}

bool StartLibrary() {
    if (!gcry_check_version(GCRYPT_VERSION)) Fail("the version check");
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);  // secrets are wiped by the engine itself
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
}

void EnsureLibraryStarted() {
    static const bool started = StartLibrary();  // once, whichever thread comes first
    (void)started;
}

gcry_cipher_hd_t OpenCipher(int algorithm, int mode, const uint8_t* key, size_t keyLength) {
    EnsureLibraryStarted();
    gcry_cipher_hd_t handle = nullptr;
    if (gcry_cipher_open(&handle, algorithm, mode, 0) != 0) Fail("opening a cipher");
    // Without this the library refuses the weak and semi-weak DES keys the engine takes.
    if (gcry_cipher_ctl(handle, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1) != 0) Fail("allowing weak keys");
    const gcry_error_t set = gcry_cipher_setkey(handle, key, keyLength);
    // A weak key is reported, and used all the same.
    if (set != 0 && gcry_err_code(set) != GPG_ERR_WEAK_KEY) Fail("setting a key");
    return handle;
}

void Xor8(uint8_t* target, const uint8_t* with) {
    for (size_t i = 0; i < kDesBlockSize; ++i) target[i] ^= with[i];
}

}  // namespace

struct DesCbcChain::State {
    DesAlgorithm algorithm;
    CipherDirection direction;
    gcry_cipher_hd_t cipher;       // CBC for DES and triple DES, ECB DES for DES-X
    uint8_t chain[kDesBlockSize];  // DES-X only: the chaining value
    uint8_t inputWhitening[kDesBlockSize];
    uint8_t outputWhitening[kDesBlockSize];
};

DesCbcChain::State& DesCbcChain::state() {
    static_assert(sizeof(State) <= sizeof state_, "DES chain state");
    return *reinterpret_cast<State*>(state_);
}

DesCbcChain::DesCbcChain(DesAlgorithm algorithm, CipherDirection direction, const uint8_t iv[kDesBlockSize],
                         const uint8_t* key) {
    std::memset(state_, 0, sizeof state_);
    State& s = state();
    s.algorithm = algorithm;
    s.direction = direction;
    switch (algorithm) {
        case DesAlgorithm::Des: s.cipher = OpenCipher(GCRY_CIPHER_DES, GCRY_CIPHER_MODE_CBC, key, 8); break;
        case DesAlgorithm::DesX:
            s.cipher = OpenCipher(GCRY_CIPHER_DES, GCRY_CIPHER_MODE_ECB, key, 8);
            std::memcpy(s.chain, iv, kDesBlockSize);
            std::memcpy(s.inputWhitening, key + 8, kDesBlockSize);
            std::memcpy(s.outputWhitening, key + 16, kDesBlockSize);
            return;
        case DesAlgorithm::TripleDes: s.cipher = OpenCipher(GCRY_CIPHER_3DES, GCRY_CIPHER_MODE_CBC, key, 24); break;
    }
    if (gcry_cipher_setiv(s.cipher, iv, kDesBlockSize) != 0) Fail("setting the IV");
}

DesCbcChain::~DesCbcChain() {
    gcry_cipher_close(state().cipher);  // wipes the expanded keys and the chain
    WipeSecret(state_, sizeof state_);
}

void DesCbcChain::Transform(const uint8_t* in, uint8_t* out, size_t length) {
    State& s = state();
    const bool encrypt = s.direction == CipherDirection::Encrypt;
    if (s.algorithm != DesAlgorithm::DesX) {
        // The handle carries the chain from call to call; NULL input means in place.
        const gcry_error_t done =
            encrypt ? gcry_cipher_encrypt(s.cipher, out, length, in == out ? nullptr : in, in == out ? 0 : length)
                    : gcry_cipher_decrypt(s.cipher, out, length, in == out ? nullptr : in, in == out ? 0 : length);
        if (done != 0) Fail("a CBC transform");
        return;
    }
    uint8_t block[kDesBlockSize];
    uint8_t ciphertext[kDesBlockSize];
    for (size_t at = 0; at < length; at += kDesBlockSize) {
        if (encrypt) {
            // C = E(P ^ chain ^ inW) ^ outW
            std::memcpy(block, in + at, kDesBlockSize);
            Xor8(block, s.chain);
            Xor8(block, s.inputWhitening);
            if (gcry_cipher_encrypt(s.cipher, block, kDesBlockSize, nullptr, 0) != 0) Fail("DES");
            Xor8(block, s.outputWhitening);
            std::memcpy(s.chain, block, kDesBlockSize);
            std::memcpy(out + at, block, kDesBlockSize);
        } else {
            // P = D(C ^ outW) ^ inW ^ chain
            std::memcpy(ciphertext, in + at, kDesBlockSize);
            std::memcpy(block, ciphertext, kDesBlockSize);
            Xor8(block, s.outputWhitening);
            if (gcry_cipher_decrypt(s.cipher, block, kDesBlockSize, nullptr, 0) != 0) Fail("DES");
            Xor8(block, s.inputWhitening);
            Xor8(block, s.chain);
            std::memcpy(s.chain, ciphertext, kDesBlockSize);
            std::memcpy(out + at, block, kDesBlockSize);
        }
    }
    WipeSecret(block, sizeof block);
    WipeSecret(ciphertext, sizeof ciphertext);
}

struct Md5Stream::State {
    gcry_md_hd_t digest;
};

Md5Stream::State& Md5Stream::state() {
    static_assert(sizeof(State) <= sizeof state_, "MD5 state");
    return *reinterpret_cast<State*>(state_);
}

Md5Stream::Md5Stream() {
    EnsureLibraryStarted();
    std::memset(state_, 0, sizeof state_);
    if (gcry_md_open(&state().digest, GCRY_MD_MD5, 0) != 0) Fail("opening MD5");
}

Md5Stream::~Md5Stream() {
    gcry_md_close(state().digest);  // wipes the context
    WipeSecret(state_, sizeof state_);
}

void Md5Stream::Update(const void* data, size_t length) {
    if (length > 0) gcry_md_write(state().digest, data, length);
}

void Md5Stream::Finish(uint8_t digest[kMd5Size]) {
    std::memcpy(digest, gcry_md_read(state().digest, GCRY_MD_MD5), kMd5Size);
}

}  // namespace vaskorn
