#pragma once
// The entry points of the crypto engine vaskorn10.dll, exported by name with the C
// calling convention. Programs load the library at run time and resolve these names; the
// function pointer types below are what they cast the resolved addresses to.

#if defined(VASKORN10_BUILDING_ENGINE) && !defined(_WIN32)  // Windows: vaskorn10.def
#define VASKORN10_EXPORT __attribute__((visibility("default")))
#else
#define VASKORN10_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Encrypts (odd code) or decrypts (even code) a whole file in CBC mode.
// keyRecord: 32 bytes, IV then key blocks X, Y, Z. Codes: 1/2 DES, 3/4 DES-X,
// 5/6 three-key triple DES, 7/8 two-key triple DES (K1 = K3 = Z, K2 = Y), 9 acts as 7.
// Returns 0 done, -3 input cannot be opened or read, -4 output cannot be opened or
// written (a failed write, flush or close), -5 bad code, -6 stopped by the calling
// thread's cancel flag (the output is removed).
VASKORN10_EXPORT int DesCrypto(const char* inputPath, const char* outputPath,
                               const unsigned char* keyRecord, int code);

// File fingerprint: MD5 of the fingerprint prefix followed by the file's bytes (all of
// them, or the first `length`). Returns 0, or -1 when the file cannot be opened or a read
// fails, or -2 when stopped by the calling thread's cancel flag (out is then left untouched).
VASKORN10_EXPORT int digestFile(const char* path, unsigned char* out16);
VASKORN10_EXPORT int digestFileWithLen(const char* path, unsigned int length, unsigned char* out16);

// keyMaterial (32 bytes) = MD5(passPhrase) || MD5(passPhrase reversed);
// fingerprint (16 bytes) = MD5(MD5(passPhrase)). Always returns 0.
VASKORN10_EXPORT int digestPWD(const char* passPhrase, unsigned char* keyMaterial32,
                               unsigned char* fingerprint16);

// 32 fresh random bytes (a session key). Always returns 0.
VASKORN10_EXPORT int GenerateRandom(unsigned char* out32);

// Triple-DES-CBC of 32 bytes under keyMaterial (IV = bytes 0-7, K1/K2/K3 = bytes 8-31):
// odd direction wraps, even direction unwraps. Always returns 0.
VASKORN10_EXPORT int EncryptKey(const unsigned char* keyMaterial32, const unsigned char* in32,
                                unsigned char* out32, int direction);

// Registers, for the calling thread, an int that DesCrypto, digestFile and digestFileWithLen
// read between buffers (atomically; another thread may write it): once it is nonzero the
// running call stops. nullptr clears it. Without a registered flag every call runs to its
// end, as before. Always returns 0.
VASKORN10_EXPORT int SetCancelFlag(const int* flag);

// Registers, for the calling thread, the final length of the input DesCrypto reads, for an
// input that another thread is still writing. While *finalLength (read atomically) is
// negative, or larger than the file, the end of the input file means more is coming and the
// call waits for it; the input ends after *finalLength bytes. A writer that stops short is
// ended by the cancel flag, which stops the waiting call. nullptr clears it. Without a
// registration the input ends at the file's end, as before. Always returns 0.
VASKORN10_EXPORT int SetInputFollow(const long long* finalLength);

// Registers, for the calling thread, the most bytes DesCrypto writes to its output: the
// output ends after `length` bytes (the rest of the last blocks is not written), so that a
// decrypted file ends at its stored length. A negative length clears it. Without a
// registration the output holds every block, as before. Always returns 0.
VASKORN10_EXPORT int SetOutputLimit(long long length);

#ifdef __cplusplus
}  // extern "C"
#endif

#ifdef __cplusplus
using DesCryptoFn = int (*)(const char*, const char*, const unsigned char*, int);
using DigestFileFn = int (*)(const char*, unsigned char*);
using DigestFileWithLenFn = int (*)(const char*, unsigned int, unsigned char*);
using DigestPWDFn = int (*)(const char*, unsigned char*, unsigned char*);
using GenerateRandomFn = int (*)(unsigned char*);
using EncryptKeyFn = int (*)(const unsigned char*, const unsigned char*, unsigned char*, int);
using SetCancelFlagFn = int (*)(const int*);
using SetInputFollowFn = int (*)(const long long*);
using SetOutputLimitFn = int (*)(long long);
#endif
