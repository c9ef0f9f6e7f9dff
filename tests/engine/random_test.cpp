// The session-key generator: its pieces on their own (state arithmetic, the blocks it
// mixes in, the output), the seeding with fixed sources, and GenerateRandom itself.
#include <ctime>
#include <set>

#include "engine_test_support.h"
#include "md5_stream.h"
#include "random_pool.h"

namespace enginetest {
namespace {

using u128 = unsigned __int128;

// Reads 16 bytes as one 128-bit number with byte 0 most significant. Together with ToBigEndian it
// gives an independent model of the state arithmetic to compare against.
u128 FromBigEndian(const uint8_t* bytes) {
    u128 value = 0;
    for (int i = 0; i < 16; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Inverse of FromBigEndian: it fills from byte 15 backwards, shifting 8 bits each step, so the
// lowest byte of value ends up in out[15].
Bytes ToBigEndian(u128 value) {
    Bytes out(16);
    for (int i = 15; i >= 0; --i, value >>= 8) out[i] = static_cast<uint8_t>(value);
    return out;
}

// MD5 of a whole buffer through the library's Md5Of, used to work out what MixIn should have added
// to the state.
Bytes Md5(const Bytes& bytes) {
    Bytes out(16);
    vaskorn::Md5Of(bytes.data(), bytes.size(), out.data());
    return out;
}

// ---- State arithmetic ----

TEST(RandomState, AddIsBigEndianAndDropsTheCarryOutOfByteZero) {
    struct Case {
        const char* state;
        const char* digest;
        const char* sum;
    };
    // Each case is state plus digest as big-endian numbers modulo 2^128. For example, ff + 01
    // carries into byte 14 to give 0100, all-ff + 1 wraps to zero, and 80.. + 80..01 loses the top
    // carry and leaves 01.
    const Case cases[] = {
        {"00000000000000000000000000000000", "00000000000000000000000000000001",
         "00000000000000000000000000000001"},
        {"000000000000000000000000000000ff", "00000000000000000000000000000001",
         "00000000000000000000000000000100"},
        {"0000000000000000ffffffffffffffff", "00000000000000000000000000000001",
         "00000000000000010000000000000000"},
        {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000001",
         "00000000000000000000000000000000"},
        {"80000000000000000000000000000000", "80000000000000000000000000000001",
         "00000000000000000000000000000001"},
        {"ff00000000000000000000000000ff00", "0100000000000000000000000000ff00",
         "0000000000000000000000000001fe00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " + " + c.digest);
        Bytes state = FromHex(c.state);
        vaskorn::AddToState(state.data(), FromHex(c.digest).data());
        EXPECT_EQ(ToHex(state), c.sum);
    }
}

TEST(RandomState, AddAgreesWith128BitArithmetic) {
    for (uint32_t seed = 1; seed < 200; ++seed) {
        Bytes state = PatternBytes(16, seed);
        const Bytes digest = PatternBytes(16, seed + 1000);
        // u128 addition wraps modulo 2^128, just as AddToState drops the carry out of byte 0, so
        // the two must agree for any pattern.
        const u128 expected = FromBigEndian(state.data()) + FromBigEndian(digest.data());
        vaskorn::AddToState(state.data(), digest.data());
        EXPECT_EQ(ToHex(state), ToHex(ToBigEndian(expected)));
    }
}

// Advancing: from byte 15 towards byte 0, add one to the byte (255 wraps to 0) and stop
// after the first byte whose value before the addition was not zero.
TEST(RandomState, AdvanceIncrementsFromTheLastByteAndStopsAfterANonZeroByte) {
    struct Case {
        const char* before;
        const char* after;
    };
    // Traced for ...070000: byte 15 is 00, so it becomes 01 and the walk goes on; byte 14 is 00,
    // so it becomes 01 and the walk goes on; byte 13 is 07, so it becomes 08 and the walk stops
    // there. An all-zero state has every byte advanced to 01.
    const Case cases[] = {
        {"00112233445566778899aabbccddee05", "00112233445566778899aabbccddee06"},
        // 0xFF wraps to 0x00; its old value was not zero, so nothing more changes.
        {"00112233445566778899aabbccdd12ff", "00112233445566778899aabbccdd1200"},
        {"ffffffffffffffffffffffffffffffff", "ffffffffffffffffffffffffffffff00"},
        // A zero byte becomes one and the next byte along is advanced as well.
        {"00112233445566778899aabbcc070000", "00112233445566778899aabbcc080101"},
        {"00112233445566778899aabbccffff00", "00112233445566778899aabbccff0001"},
        {"00000000000000000000000000000000", "01010101010101010101010101010101"},
        {"ab000000000000000000000000000000", "ac010101010101010101010101010101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Bytes state = FromHex(c.before);
        vaskorn::AdvanceState(state.data());
        EXPECT_EQ(ToHex(state), c.after);
    }
}

TEST(RandomState, AdvanceAlwaysChangesTheState) {
    for (uint32_t seed = 0; seed < 300; ++seed) {
        Bytes state = PatternBytes(16, seed);
        // Byte 15 runs through every value from 0 to 255 (seeds above 255 wrap), and every third
        // seed also zeroes byte 14. This hits both the stop-at-once path and the carry-on path,
        // and byte 15 changes in every case.
        state[15] = static_cast<uint8_t>(seed);
        if (seed % 3 == 0) state[14] = 0;
        const Bytes before = state;
        vaskorn::AdvanceState(state.data());
        EXPECT_NE(state, before);
    }
}

// ---- Seed blocks ----

TEST(RandomSeedBlocks, CalendarBlockIsTheUtcBreakDownInNineLittleEndianFields) {
    // 2000-02-29 12:34:56 UTC, a Tuesday, day 59 of the year.
    uint8_t block[vaskorn::kCalendarBlockSize];
    // The time value is passed in directly, so the block depends on nothing else. Nine 4-byte
    // fields fill the 36 bytes that the seeding test below also sizes by hand.
    vaskorn::CalendarBlock(951827696, block);
    EXPECT_EQ(ToHex(block, sizeof block),
              "38000000"    // seconds 56
              "22000000"    // minutes 34
              "0c000000"    // hours 12
              "1d000000"    // day of month 29
              "01000000"    // month 1 (February)
              "64000000"    // years since 1900: 100
              "02000000"    // weekday 2 (Tuesday)
              "3b000000"    // day of year 59
              "00000000");  // no daylight saving
}

TEST(RandomSeedBlocks, ClockBlockIsLittleEndian) {
    uint8_t block[vaskorn::kClockBlockSize];
    // The low byte 78 comes first: the 32-bit value is stored little-endian in 4 bytes.
    vaskorn::ClockBlock(0x12345678u, block);
    EXPECT_EQ(ToHex(block, sizeof block), "78563412");
}

// ---- Mixing in and output ----

TEST(RandomPool, MixingInAddsTheDigestAndCountsTheBlockDownToZero) {
    vaskorn::RandomPool pool;
    EXPECT_EQ(pool.SeedBytesNeeded(), 512u);
    EXPECT_EQ(ToHex(pool.State(), 16), std::string(32, '0'));

    // expected models the state as a running 128-bit sum of block digests, starting from the zero
    // state checked just above.
    u128 expected = 0;
    const Bytes first = PatternBytes(36, 60);
    const Bytes second = PatternBytes(4, 61);
    pool.MixIn(first.data(), first.size());
    expected += FromBigEndian(Md5(first).data());
    EXPECT_EQ(ToHex(pool.State(), 16), ToHex(ToBigEndian(expected)));
    // 512 - 36 = 476: the count falls by the number of bytes mixed in, and the 4-byte block below
    // takes it to 472.
    EXPECT_EQ(pool.SeedBytesNeeded(), 476u);
    pool.MixIn(second.data(), second.size());
    expected += FromBigEndian(Md5(second).data());
    EXPECT_EQ(ToHex(pool.State(), 16), ToHex(ToBigEndian(expected)));
    EXPECT_EQ(pool.SeedBytesNeeded(), 472u);

    const Bytes big = PatternBytes(600, 62);
    // 600 bytes is more than the 472 still needed; the count stops at 0 instead of wrapping below
    // it.
    pool.MixIn(big.data(), big.size());
    EXPECT_EQ(pool.SeedBytesNeeded(), 0u);
    EXPECT_FALSE(pool.NeedsSeed());
}

TEST(RandomPool, OutputIsMd5OfTheStateThenMd5OfTheStateAdvancedOnce) {
    vaskorn::RandomPool pool;
    const Bytes seed = PatternBytes(40, 63);
    pool.MixIn(seed.data(), seed.size());
    // The state is copied before Fill, so the expected digests come from the state exactly as
    // seeded.
    const Bytes state(pool.State(), pool.State() + 16);
    Bytes advanced = state;
    vaskorn::AdvanceState(advanced.data());

    Bytes out(32);
    pool.Fill(out.data(), out.size());
    EXPECT_EQ(ToHex(Slice(out, 0, 16)), ToHex(Md5(state)));
    EXPECT_EQ(ToHex(Slice(out, 16, 16)), ToHex(Md5(advanced)));
}

TEST(RandomPool, OutputHandedOutInPiecesIsTheSameStream) {
    const Bytes seed = PatternBytes(40, 64);
    vaskorn::RandomPool whole, pieces;
    whole.MixIn(seed.data(), seed.size());
    pieces.MixIn(seed.data(), seed.size());
    Bytes a(48), b(48);
    whole.Fill(a.data(), a.size());
    // Cuts of 5, 11, 17 and 15 bytes cross the 16-byte digest edges at 16 and 32 in the middle of
    // a call, so Fill must carry unused digest bytes from one call to the next. 5 + 11 + 17 + 15 =
    // 48, matching whole's single call.
    pieces.Fill(b.data(), 5);
    pieces.Fill(b.data() + 5, 11);
    pieces.Fill(b.data() + 16, 17);
    pieces.Fill(b.data() + 33, 15);
    EXPECT_EQ(ToHex(a), ToHex(b));
}

// ---- Seeding with fixed sources ----

struct FakeSources {
    // The sources are static functions, so their counts and the on/off switch are static.
    // Sources() zeroes the counts but not systemRandomWorks, which each test sets itself.
    static int calendarReads;
    static int clockReads;
    static bool systemRandomWorks;
    static time_t Calendar() { ++calendarReads; return 951827696; }
    static uint32_t Clock() { ++clockReads; return 1234; }
    static bool System(uint8_t block[vaskorn::kSystemRandomBlockSize]) {
        if (!systemRandomWorks) return false;
        // A fixed block of i * 3, so the test can rebuild the same bytes and their MD5.
        for (size_t i = 0; i < vaskorn::kSystemRandomBlockSize; ++i) block[i] = static_cast<uint8_t>(i * 3);
        return true;
    }
    static vaskorn::SeedSources Sources() {
        calendarReads = clockReads = 0;
        return {Calendar, Clock, System};
    }
};
int FakeSources::calendarReads = 0;
int FakeSources::clockReads = 0;
bool FakeSources::systemRandomWorks = true;

TEST(RandomSeeding, ThirteenPassesOfTimeAndClockThenOneSystemRandomBlock) {
    FakeSources::systemRandomWorks = true;
    vaskorn::RandomPool pool;
    ASSERT_TRUE(vaskorn::SeedPool(pool, FakeSources::Sources()));
    EXPECT_EQ(FakeSources::calendarReads, 13);
    EXPECT_EQ(FakeSources::clockReads, 13);

    uint8_t calendar[36], clockBytes[4];
    vaskorn::CalendarBlock(951827696, calendar);
    vaskorn::ClockBlock(1234, clockBytes);
    Bytes system(32);
    for (size_t i = 0; i < 32; ++i) system[i] = static_cast<uint8_t>(i * 3);
    // The same calendar and clock blocks are mixed in 13 times each, and addition does not depend
    // on order. The state is therefore 13 times each digest plus the system block's digest, modulo
    // 2^128 as u128 arithmetic gives.
    const u128 expected = 13 * FromBigEndian(Md5(Bytes(calendar, calendar + 36)).data()) +
                          13 * FromBigEndian(Md5(Bytes(clockBytes, clockBytes + 4)).data()) +
                          FromBigEndian(Md5(system).data());
    EXPECT_EQ(ToHex(pool.State(), 16), ToHex(ToBigEndian(expected)));
}

TEST(RandomSeeding, FailsWhenTheSystemRandomSourceFails) {
    FakeSources::systemRandomWorks = false;
    vaskorn::RandomPool pool;
    EXPECT_FALSE(vaskorn::SeedPool(pool, FakeSources::Sources()));
    // Restored because the switch is static and shared by every test in this binary.
    FakeSources::systemRandomWorks = true;
}

// ---- GenerateRandom through the library ----

class GenerateRandomTest : public EngineTest {};

TEST_F(GenerateRandomTest, WritesExactlyThirtyTwoBytes) {
    Bytes buffer(40, 0xcc);
    ASSERT_EQ(engine_->GenerateRandom(buffer.data() + 4), 0);
    // The 0xcc guard bytes on either side of the 32-byte window must survive, so the call writes
    // no more than 32 bytes and nothing before the pointer.
    EXPECT_EQ(Slice(buffer, 0, 4), Bytes(4, 0xcc));
    EXPECT_EQ(Slice(buffer, 36, 4), Bytes(4, 0xcc));
    // The two 16-byte halves must differ, as two digests of different states would.
    EXPECT_NE(Slice(buffer, 4, 16), Slice(buffer, 20, 16));
}

TEST_F(GenerateRandomTest, CallsWithinOneSecondDiffer) {
    // Time and clock alone would repeat within a second; the system random block does not.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const time_t start = time(nullptr);
        std::set<Bytes> keys;
        for (int i = 0; i < 20; ++i) {
            Bytes key(32);
            ASSERT_EQ(engine_->GenerateRandom(key.data()), 0);
            keys.insert(key);
        }
        // A run that crosses a second boundary proves nothing, so it is retried, up to three
        // attempts, before the test fails.
        if (time(nullptr) != start) continue;  // crossed a second boundary; try again
        // A set of 20 keys with 20 members means no two calls within that second returned the same
        // key.
        EXPECT_EQ(keys.size(), 20u);
        return;
    }
    FAIL() << "could not make the calls within one second";
}

}  // namespace
}  // namespace enginetest
