#pragma once
// MD5 (RFC 1321) over a stream of bytes. The state is wiped when the object goes away.
// The digest comes from the crypto backend the build chose (crypto_backend.h).
#include <cstddef>
#include <cstdint>

namespace vaskorn {

constexpr size_t kMd5Size = 16;

class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    void Update(const void* data, size_t length);
    // Writes the 16-byte digest; the stream is spent afterwards.
    void Finish(uint8_t digest[kMd5Size]);

private:
    struct State;  // the backend's own
    State& state();

    alignas(16) unsigned char state_[128];
};

// MD5 of one byte string.
inline void Md5Of(const void* data, size_t length, uint8_t digest[kMd5Size]) {
    Md5Stream md5;
    md5.Update(data, length);
    md5.Finish(digest);
}

}  // namespace vaskorn
