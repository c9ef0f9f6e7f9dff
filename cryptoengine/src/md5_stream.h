#pragma once
// MD5 (RFC 1321) over a stream of bytes. The state is wiped when the object goes away.
#include <openssl/md5.h>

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
    MD5_CTX context_;
};

// MD5 of one byte string.
void Md5Of(const void* data, size_t length, uint8_t digest[kMd5Size]);

}  // namespace vaskorn
