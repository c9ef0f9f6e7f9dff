// DesCrypto: one whole file through one CBC chain of the DES family, the last chunk
// zero-padded to whole blocks. Encryption runs 256 bytes at a time; decryption reads large
// batches and decrypts each on several threads. A call whose thread's cancel flag is raised
// stops between buffers and removes its output; one whose thread set an output limit
// reads only the blocks it needs and writes no byte past it.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cancel_flag.h"
#include "crypto_backend.h"
#include "des_cbc_chain.h"
#include "followed_input.h"
#include "parallel_cbc.h"
#include "platform/openfile.h"
#include "vaskorn10/engine_api.h"

namespace {

using vaskorn::CipherDirection;
using vaskorn::DesAlgorithm;
using vaskorn::DesCbcChain;

constexpr int kDone = 0;
constexpr int kCannotOpenInput = -3;
constexpr int kCannotOpenOutput = -4;
constexpr int kBadCode = -5;
constexpr int kStopped = -6;
// I/O failures after opening share the results of the side they happened on.
constexpr int kCannotReadInput = kCannotOpenInput;
constexpr int kCannotWriteOutput = kCannotOpenOutput;

constexpr size_t kChunkSize = 256;
constexpr size_t kRecordIvOffset = 0;
constexpr size_t kRecordKeyOffset = 8;

DesAlgorithm AlgorithmOf(int code) {
    if (code <= 2) return DesAlgorithm::Des;
    if (code <= 4) return DesAlgorithm::DesX;
    return DesAlgorithm::TripleDes;
}

bool IsTwoKey(int code) { return code >= 7; }

size_t RoundUpToBlock(size_t count) {
    return (count + vaskorn::kDesBlockSize - 1) / vaskorn::kDesBlockSize * vaskorn::kDesBlockSize;
}

// Set for a thread by SetOutputLimit; negative: no limit.
thread_local long long g_outputLimit = -1;

// The call's output file, cut off at the thread's limit.
class LimitedOutput {
public:
    explicit LimitedOutput(FILE* file) : file_(file), left_(g_outputLimit) {}
    // How much of up to size input bytes is still worth reading: every block the
    // output up to the limit is made of, and no more.
    size_t Want(size_t size) const {
        if (left_ < 0 || static_cast<unsigned long long>(left_) >= size) return size;
        return RoundUpToBlock(static_cast<size_t>(left_));
    }
    // False when a write failed; bytes past the limit are dropped.
    bool Write(const uint8_t* bytes, size_t count) {
        if (left_ >= 0 && static_cast<unsigned long long>(left_) < count) count = static_cast<size_t>(left_);
        if (left_ >= 0) left_ -= static_cast<long long>(count);
        return count == 0 || std::fwrite(bytes, 1, count, file_) == count;
    }

private:
    FILE* file_;
    long long left_;
};

// kDone, or the failure result of the side whose read or write failed: a read error is
// never taken for the end of the input, and a short write is never ignored.
int StreamThrough(DesCbcChain& chain, FILE* input, LimitedOutput& output) {
    uint8_t in[kChunkSize];
    uint8_t out[kChunkSize];
    vaskorn::InputReader reader(input);
    int result = kDone;
    for (;;) {
        if (vaskorn::CancelRequested()) {
            result = kStopped;
            break;
        }
        const size_t want = output.Want(sizeof in);
        if (want == 0) break;
        size_t got = 0;
        const vaskorn::ReadEnd end = reader.Fill(in, want, &got);
        if (end == vaskorn::ReadEnd::Failed || end == vaskorn::ReadEnd::Stopped) {
            result = end == vaskorn::ReadEnd::Failed ? kCannotReadInput : kStopped;
            break;
        }
        if (got == 0) break;
        const size_t rounded = RoundUpToBlock(got);
        std::memset(in + got, 0, rounded - got);
        chain.Transform(in, out, rounded);
        if (!output.Write(out, rounded)) {
            result = kCannotWriteOutput;
            break;
        }
        if (got < want) break;  // end of file
    }
    vaskorn::WipeSecret(in, sizeof in);
    vaskorn::WipeSecret(out, sizeof out);
    return result;
}

// StreamThrough's contract for decryption, a batch at a time on several threads.
int DecryptThrough(DesAlgorithm algorithm, const uint8_t* key, const uint8_t* recordIv,
                   uint8_t* batch, FILE* input, LimitedOutput& output) {
    uint8_t iv[vaskorn::kDesBlockSize];
    std::memcpy(iv, recordIv, sizeof iv);
    unsigned threads = 0;  // asked of the system only for an input large enough to split
    vaskorn::InputReader reader(input);
    int result = kDone;
    size_t used = 0;  // bytes of the batch that held plaintext
    for (;;) {
        if (vaskorn::CancelRequested()) {
            result = kStopped;
            break;
        }
        const size_t want = output.Want(vaskorn::kDecryptBatchSize);
        if (want == 0) break;
        size_t got = 0;
        const vaskorn::ReadEnd end = reader.Fill(batch, want, &got);
        if (end == vaskorn::ReadEnd::Failed || end == vaskorn::ReadEnd::Stopped) {
            result = end == vaskorn::ReadEnd::Failed ? kCannotReadInput : kStopped;
            break;
        }
        if (got == 0) break;
        const size_t rounded = RoundUpToBlock(got);
        std::memset(batch + got, 0, rounded - got);
        if (rounded > used) used = rounded;
        if (threads == 0) threads = rounded >= 2 * vaskorn::kMinParallelPiece ? vaskorn::DecryptThreadCount() : 1;
        if (!vaskorn::DecryptCbcInPlace(algorithm, key, iv, batch, rounded, threads, vaskorn::ThreadCancelFlag())) {
            result = kStopped;
            break;
        }
        if (!output.Write(batch, rounded)) {
            result = kCannotWriteOutput;
            break;
        }
        if (got < want) break;  // end of file
    }
    vaskorn::WipeSecret(iv, sizeof iv);
    vaskorn::WipeSecret(batch, used);
    return result;
}

}  // namespace

extern "C" int DesCrypto(const char* inputPath, const char* outputPath,
                         const unsigned char* keyRecord, int code) {
    FILE* input = inputPath ? plat::OpenFile(inputPath, "rb") : nullptr;
    if (!input) return kCannotOpenInput;
    FILE* output = outputPath ? plat::OpenFile(outputPath, "wb") : nullptr;
    if (!output) {
        std::fclose(input);
        return kCannotOpenOutput;
    }
    if (code < 1 || code > 9) {
        std::fclose(input);
        std::fclose(output);
        return kBadCode;
    }
    // Buffers of our own: the C library would ask the system for each file's block size.
    char inputBuffer[BUFSIZ];
    char outputBuffer[BUFSIZ];
    std::setvbuf(input, inputBuffer, _IOFBF, sizeof inputBuffer);
    std::setvbuf(output, outputBuffer, _IOFBF, sizeof outputBuffer);

    const DesAlgorithm algorithm = AlgorithmOf(code);
    uint8_t key[24];
    std::memcpy(key, keyRecord + kRecordKeyOffset, vaskorn::KeyLength(algorithm));
    if (IsTwoKey(code)) std::memcpy(key, key + 16, 8);  // K1 = K3 = Z; block X unused

    int result = kDone;
    LimitedOutput limited(output);
    const bool decrypt = (code & 1) == 0;
    // Without room for a batch, decryption keeps to the serial chain.
    uint8_t* batch = decrypt ? static_cast<uint8_t*>(std::malloc(vaskorn::kDecryptBatchSize)) : nullptr;
    if (batch) {
        result = DecryptThrough(algorithm, key, keyRecord + kRecordIvOffset, batch, input, limited);
        vaskorn::WipeSecret(key, sizeof key);
        std::free(batch);
    } else {
        DesCbcChain chain(algorithm, decrypt ? CipherDirection::Decrypt : CipherDirection::Encrypt,
                          keyRecord + kRecordIvOffset, key);
        vaskorn::WipeSecret(key, sizeof key);
        result = StreamThrough(chain, input, limited);
    }  // the chain wipes its expanded keys and chaining value here

    std::fclose(input);  // read-only: nothing it could still lose
    // Buffered bytes reach the file only here; a failure now is a failed write.
    const bool flushed = std::fflush(output) == 0;
    const bool closed = std::fclose(output) == 0;
    if (result == kDone && (!flushed || !closed)) result = kCannotWriteOutput;
    // A stopped call leaves no partial output behind.
    if (result == kStopped) plat::RemoveFile(outputPath);
    return result;
}

extern "C" int SetCancelFlag(const int* flag) {
    vaskorn::SetThreadCancelFlag(flag);
    return kDone;
}

extern "C" int SetInputFollow(const long long* finalLength) {
    vaskorn::SetThreadInputFollow(finalLength);
    return kDone;
}

extern "C" int SetOutputLimit(long long length) {
    g_outputLimit = length < 0 ? -1 : length;
    return kDone;
}
