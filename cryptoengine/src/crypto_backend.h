#pragma once
// The engine's crypto backend: the DES-family CBC chains (des_cbc_chain.h), MD5
// (md5_stream.h) and the wiping of secrets below. The build links one implementation:
// backend_openssl.cpp (libcrypto) or backend_gcrypt.cpp (libgcrypt, on Windows). Both give
// the same bytes for every key, weak keys and parity errors included.
#include <cstddef>

namespace vaskorn {

// Overwrites length bytes with zeros in a way the compiler cannot leave out.
void WipeSecret(void* data, size_t length);

}  // namespace vaskorn
