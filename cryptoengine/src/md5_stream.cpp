// The MD5 primitive comes from libcrypto's low-level API: it needs no provider, no
// initialisation and no heap, which suits a library that is loaded and unloaded per call.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "md5_stream.h"

#include <openssl/crypto.h>

namespace vaskorn {

Md5Stream::Md5Stream() { MD5_Init(&context_); }

Md5Stream::~Md5Stream() { OPENSSL_cleanse(&context_, sizeof context_); }

void Md5Stream::Update(const void* data, size_t length) {
    if (length > 0) MD5_Update(&context_, data, length);
}

void Md5Stream::Finish(uint8_t digest[kMd5Size]) { MD5_Final(digest, &context_); }

void Md5Of(const void* data, size_t length, uint8_t digest[kMd5Size]) {
    Md5Stream md5;
    md5.Update(data, length);
    md5.Finish(digest);
}

}  // namespace vaskorn
