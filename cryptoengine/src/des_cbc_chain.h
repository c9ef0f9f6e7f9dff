#pragma once
// One CBC chain of the DES family (DES, DES-X, EDE triple DES), carried across calls so a
// file can be transformed chunk by chunk. The expanded keys and the chaining value are
// wiped when the object goes away. The cipher comes from the crypto backend the build
// chose (crypto_backend.h).
#include <cstddef>
#include <cstdint>

namespace vaskorn {

enum class DesAlgorithm {
    Des,        // key: 8 bytes X
    DesX,       // key: 24 bytes X, input whitening Y, output whitening Z
    TripleDes,  // key: 24 bytes K1, K2, K3 (encrypt-decrypt-encrypt)
};

enum class CipherDirection { Encrypt, Decrypt };

constexpr size_t kDesBlockSize = 8;

// Key bytes the algorithm reads.
constexpr size_t KeyLength(DesAlgorithm algorithm) {
    return algorithm == DesAlgorithm::Des ? 8 : 24;
}

class DesCbcChain {
public:
    DesCbcChain(DesAlgorithm algorithm, CipherDirection direction, const uint8_t iv[kDesBlockSize],
                const uint8_t* key);
    ~DesCbcChain();
    DesCbcChain(const DesCbcChain&) = delete;
    DesCbcChain& operator=(const DesCbcChain&) = delete;

    // Transforms whole blocks (length a multiple of 8); the chain carries on from the
    // previous call. in and out may be the same buffer.
    void Transform(const uint8_t* in, uint8_t* out, size_t length);

private:
    struct State;  // the backend's own
    State& state();

    alignas(16) unsigned char state_[512];
};

}  // namespace vaskorn
