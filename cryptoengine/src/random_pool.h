#pragma once
// The session-key generator: a 128-bit state seeded by mixing in MD5 digests of
// calendar-time, processor-clock and system-random blocks; output blocks are MD5 of the
// state, which is advanced after each one.
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace vaskorn {

constexpr size_t kStateSize = 16;
constexpr uint32_t kSeedBytesNeeded = 512;
constexpr size_t kCalendarBlockSize = 36;  // nine 32-bit fields
constexpr size_t kClockBlockSize = 4;
constexpr size_t kSystemRandomBlockSize = 32;

// state += digest, both 128-bit big-endian numbers (byte 0 most significant); the carry
// out of byte 0 is dropped.
void AddToState(uint8_t state[kStateSize], const uint8_t digest[kStateSize]);

// From byte 15 towards byte 0: add one to the byte (255 wraps to 0) and stop after the
// first byte whose value before the addition was not zero.
void AdvanceState(uint8_t state[kStateSize]);

// The UTC break-down of `seconds`: seconds, minutes, hours, day of month, month (0-11),
// years since 1900, weekday (0 = Sunday), day of year, daylight-saving flag (0), each a
// signed 32-bit little-endian integer.
void CalendarBlock(time_t seconds, uint8_t block[kCalendarBlockSize]);

// A 32-bit value as 4 little-endian bytes.
void ClockBlock(uint32_t milliseconds, uint8_t block[kClockBlockSize]);

class RandomPool {
public:
    RandomPool() = default;
    ~RandomPool();
    RandomPool(const RandomPool&) = delete;
    RandomPool& operator=(const RandomPool&) = delete;

    // Adds MD5(block) to the state and counts the block against the seed still needed.
    void MixIn(const void* block, size_t length);
    bool NeedsSeed() const { return seedBytesNeeded_ > 0; }
    uint32_t SeedBytesNeeded() const { return seedBytesNeeded_; }
    const uint8_t* State() const { return state_; }

    // Hands out bytes: whenever none are available, the output block becomes MD5 of the
    // state and the state is advanced.
    void Fill(uint8_t* out, size_t length);

private:
    uint32_t seedBytesNeeded_ = kSeedBytesNeeded;
    uint8_t state_[kStateSize] = {};
    size_t outputAvailable_ = 0;
    uint8_t output_[kStateSize] = {};
};

// Where the seed comes from; replaceable so the seeding can be checked with fixed values.
struct SeedSources {
    time_t (*calendarTime)();
    uint32_t (*processorClockMs)();
    // Fills the block from the operating system's random source; false on failure.
    bool (*systemRandom)(uint8_t block[kSystemRandomBlockSize]);
};

// The sources of a running program: time(), clock() and getrandom().
const SeedSources& SystemSeedSources();

// Seeding passes of one calendar block and one clock block until no seed is needed, then
// one system-random block. Returns false (and leaves the pool unfit for use) when the
// system random source fails.
bool SeedPool(RandomPool& pool, const SeedSources& sources);

}  // namespace vaskorn
