/*
 * Implements the pool declared in random_pool.h. MixIn hashes each seed block with Md5Of, adds the
 * digest into the 16-byte state as a big-endian number, and counts the block's length down from
 * kSeedBytesNeeded. Fill then hands out MD5 digests of the state, changing the state with
 * AdvanceState after each digest so that successive output blocks differ. SeedPool drives the
 * seeding through a SeedSources table: it repeats calendar and clock blocks until the count
 * reaches zero, then mixes in one system-random block and reports whether that block could be
 * read. The state and any pending output are wiped when the pool is destroyed.
 */
#include "random_pool.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

#include <cerrno>
#include <cstring>

#include "crypto_backend.h"
#include "md5_stream.h"

namespace vaskorn {

// The loop runs from byte 15, the least significant, towards byte 0, so each carry moves to the
// more significant neighbour; carry holds at most 255 + 255 + 1 = 511 before the shift. Example:
// last bytes 0x01,0xFF plus 0x00,0x02 give 0xFF + 0x02 = 0x101, so the low byte becomes 0x01 and
// the carry of 1 makes the next byte 0x02.
void AddToState(uint8_t state[kStateSize], const uint8_t digest[kStateSize]) {
    unsigned carry = 0;
    for (size_t i = kStateSize; i-- > 0;) {
        carry += static_cast<unsigned>(state[i]) + digest[i];
        state[i] = static_cast<uint8_t>(carry);
        carry >>= 8;
    }
}

// Example traced through the loop: if byte 15 is 0x05 it becomes 0x06 and the loop stops; if byte
// 15 is 0x00 it becomes 0x01, and byte 14 is incremented too.
void AdvanceState(uint8_t state[kStateSize]) {
    for (size_t i = kStateSize; i-- > 0;) {
        const uint8_t before = state[i]++;
        if (before != 0) break;
    }
}

namespace {

// The bytes are written least significant first whatever the host byte order, so 0x12345678 is
// stored as 78 56 34 12.
void PutLittleEndian32(uint32_t value, uint8_t* out) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace

// The memset leaves every field zero should the conversion not fill them. The nine fields land at
// offsets 0, 4, …, 32, filling all 36 bytes.
void CalendarBlock(time_t seconds, uint8_t block[kCalendarBlockSize]) {
    struct tm parts;
    std::memset(&parts, 0, sizeof parts);
#ifdef _WIN32
    gmtime_s(&parts, &seconds);
#else
    gmtime_r(&seconds, &parts);
#endif
    const int fields[9] = {parts.tm_sec,  parts.tm_min,  parts.tm_hour,
                           parts.tm_mday, parts.tm_mon,  parts.tm_year,
                           parts.tm_wday, parts.tm_yday, parts.tm_isdst};
    for (size_t i = 0; i < 9; ++i) PutLittleEndian32(static_cast<uint32_t>(fields[i]), block + 4 * i);
}

void ClockBlock(uint32_t milliseconds, uint8_t block[kClockBlockSize]) {
    PutLittleEndian32(milliseconds, block);
}

// Both the state and any unread output are overwritten, so neither stays in freed memory.
RandomPool::~RandomPool() {
    WipeSecret(state_, sizeof state_);
    WipeSecret(output_, sizeof output_);
}

// Every block, whatever its size, becomes a 16-byte digest. The seed count falls by the raw block
// length and stops at zero: with 10 bytes still needed, a 36-byte block leaves 0.
void RandomPool::MixIn(const void* block, size_t length) {
    uint8_t digest[kMd5Size];
    Md5Of(block, length, digest);
    AddToState(state_, digest);
    WipeSecret(digest, sizeof digest);
    seedBytesNeeded_ = length >= seedBytesNeeded_ ? 0 : seedBytesNeeded_ - static_cast<uint32_t>(length);
}

// outputAvailable_ counts the unread bytes at the end of output_, so each call resumes where the
// last one stopped. Example: on a fresh pool, Fill(20) hashes once and copies 16 bytes, then
// hashes again and copies 4, leaving 12 for the next call.
void RandomPool::Fill(uint8_t* out, size_t length) {
    while (length > 0) {
        if (outputAvailable_ == 0) {
            Md5Of(state_, sizeof state_, output_);
            AdvanceState(state_);
            outputAvailable_ = sizeof output_;
        }
        const size_t take = length < outputAvailable_ ? length : outputAvailable_;
        // The unread bytes start at offset 16 − outputAvailable_; with 12 left, the copy starts at
        // byte 4.
        std::memcpy(out, output_ + (sizeof output_ - outputAvailable_), take);
        out += take;
        length -= take;
        outputAvailable_ -= take;
    }
}

namespace {

time_t SystemCalendarTime() { return time(nullptr); }

uint32_t SystemProcessorClockMs() {
    const clock_t ticks = clock();
    // The multiplication is done in 64 bits so that ticks × 1000 cannot overflow; only the low 32
    // bits of the millisecond count are kept.
    return static_cast<uint32_t>(static_cast<uint64_t>(ticks) * 1000u / CLOCKS_PER_SEC);
}

#ifdef _WIN32
bool SystemRandom(uint8_t block[kSystemRandomBlockSize]) {
    return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, block, kSystemRandomBlockSize,
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}
#else
// getrandom may return fewer bytes than asked or be interrupted. The loop asks again for the
// remainder and retries on EINTR; any other error fails the whole block.
bool SystemRandom(uint8_t block[kSystemRandomBlockSize]) {
    size_t filled = 0;
    while (filled < kSystemRandomBlockSize) {
        const ssize_t got = getrandom(block + filled, kSystemRandomBlockSize - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    return true;
}
#endif

}  // namespace

const SeedSources& SystemSeedSources() {
    static const SeedSources sources = {SystemCalendarTime, SystemProcessorClockMs, SystemRandom};
    return sources;
}

// Each pass mixes 36 + 4 = 40 bytes, so starting from 512 it takes 13 passes: after 12 passes 32
// bytes are still needed, and the next 36-byte block clears the count. A pool that is already
// seeded skips the loop.
bool SeedPool(RandomPool& pool, const SeedSources& sources) {
    uint8_t calendar[kCalendarBlockSize];
    uint8_t clockBytes[kClockBlockSize];
    while (pool.NeedsSeed()) {
        CalendarBlock(sources.calendarTime(), calendar);
        ClockBlock(sources.processorClockMs(), clockBytes);
        pool.MixIn(calendar, sizeof calendar);
        pool.MixIn(clockBytes, sizeof clockBytes);
    }
    WipeSecret(calendar, sizeof calendar);

    // Time and clock alone are guessable; the system's random source makes the key secret.
    uint8_t systemBytes[kSystemRandomBlockSize];
    const bool ok = sources.systemRandom(systemBytes);
    // By this point the seed count is already zero, so this block changes the state but not the
    // count.
    if (ok) pool.MixIn(systemBytes, sizeof systemBytes);
    WipeSecret(systemBytes, sizeof systemBytes);
    return ok;
}

}  // namespace vaskorn
