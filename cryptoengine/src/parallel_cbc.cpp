// Threads come from pthreads directly: the engine carries no C++ run time (see CMakeLists).
#include "parallel_cbc.h"

#include <pthread.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <unistd.h>
#endif

#include <cstring>

#include "cancel_flag.h"
#include "crypto_backend.h"

namespace vaskorn {

namespace {

// Decrypted between two looks at the cancel flag (whole blocks).
constexpr size_t kCancelCheckBytes = 64 * 1024;

// One stretch of the buffer, decrypted on its own chain: iv is the caller's chaining value for the
// first piece and the ciphertext block just before the piece for the others. started is true only
// when pthread_create succeeded, so only such pieces are joined.
struct Piece {
    DesAlgorithm algorithm;
    const uint8_t* key;
    uint8_t iv[kDesBlockSize];
    uint8_t* data;
    size_t length;
    const int* cancelFlag;
    bool stopped;
    pthread_t thread;
    bool started;
};

// Each piece builds its own DesCbcChain and decrypts in place in stretches of at most
// kCancelCheckBytes, checking the cancel flag before each one. On return, the chain's destructor
// wipes its key schedules.
void DecryptPiece(Piece& piece) {
    DesCbcChain chain(piece.algorithm, CipherDirection::Decrypt, piece.iv, piece.key);
    for (size_t done = 0; done < piece.length;) {
        if (IsRaised(piece.cancelFlag)) {
            piece.stopped = true;
            return;
        }
        const size_t stretch = piece.length - done < kCancelCheckBytes ? piece.length - done : kCancelCheckBytes;
        chain.Transform(piece.data + done, piece.data + done, stretch);
        done += stretch;
    }
}

void* RunPiece(void* argument) {
    DecryptPiece(*static_cast<Piece*>(argument));
    return nullptr;
}

}  // namespace

unsigned DecryptThreadCount() {
#ifdef _WIN32
    const long online = static_cast<long>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
#else
    // The processors this process may run on, else those online.
    cpu_set_t allowed;
    const long online = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                             : sysconf(_SC_NPROCESSORS_ONLN);
#endif
    // A failed query, which returns a negative count, falls back to one thread. For example, 12
    // processors gives kMaxDecryptThreads (8).
    if (online < 1) return 1;
    return online > static_cast<long>(kMaxDecryptThreads) ? kMaxDecryptThreads
                                                          : static_cast<unsigned>(online);
}

bool DecryptCbcInPlace(DesAlgorithm algorithm, const uint8_t* key, uint8_t iv[kDesBlockSize],
                       uint8_t* data, size_t length, unsigned threads, const int* cancelFlag) {
    if (length == 0) return true;
    // Example: a 2 MiB buffer gives 2097152 / 65536 = 32 pieces, capped at 4 when threads is 4. A
    // buffer under 64 KiB gives 0 pieces, which is raised to 1.
    size_t count = length / kMinParallelPiece;
    if (threads > kMaxDecryptThreads) threads = kMaxDecryptThreads;
    if (count > threads) count = threads;
    if (count < 1) count = 1;

    const size_t blocks = length / kDesBlockSize;
    Piece pieces[kMaxDecryptThreads];
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        // Pieces of whole blocks; the first ones take the remainder.
        const size_t pieceBlocks = blocks / count + (i < blocks % count ? 1 : 0);
        Piece& piece = pieces[i];
        piece.algorithm = algorithm;
        piece.key = key;
        // The chaining value is read before any piece overwrites its ciphertext.
        std::memcpy(piece.iv, i == 0 ? iv : data + start - kDesBlockSize, kDesBlockSize);
        piece.data = data + start;
        piece.length = pieceBlocks * kDesBlockSize;
        piece.cancelFlag = cancelFlag;
        piece.stopped = false;
        piece.started = false;
        start += piece.length;
    }
    // The next buffer's chaining value is saved now, because in-place decryption will overwrite
    // this last ciphertext block.
    std::memcpy(iv, data + length - kDesBlockSize, kDesBlockSize);

    for (size_t i = 1; i < count; ++i)
        pieces[i].started = pthread_create(&pieces[i].thread, nullptr, RunPiece, &pieces[i]) == 0;
    // Piece 0 runs on the calling thread while the others run. A piece whose thread failed to
    // start runs here in the join loop; its iv was copied earlier, so it does not matter that its
    // predecessor is already decrypted.
    DecryptPiece(pieces[0]);
    for (size_t i = 1; i < count; ++i) {
        if (pieces[i].started)
            pthread_join(pieces[i].thread, nullptr);
        else
            DecryptPiece(pieces[i]);
    }
    bool whole = true;
    for (size_t i = 0; i < count; ++i) whole = whole && !pieces[i].stopped;
    WipeSecret(pieces, sizeof pieces);
    return whole;
}

}  // namespace vaskorn
