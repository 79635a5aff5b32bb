/*
 * Checks next_random, which advances the caller's state in place and returns bits 16 to 30 of the
 * new state, so equal seeds give equal sequences.
 */
#include "vale_sim/random.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using vale_sim::next_random;

TEST(NextRandom, AdvancesStateAndReturnsFifteenBits) {
    std::uint32_t state = 7;
    // 7 * 1103515245 + 12345 is 7724619060, or 3429651764 modulo 2^32; shifted right by 16 that is
    // 52332, and without its top bit 19564.
    EXPECT_EQ(next_random(state), 19564);
    EXPECT_EQ(state, 3429651764u);
}

TEST(NextRandom, WrapsAtThirtyTwoBitsAndStaysInRange) {
    // The maximum state overflows on the first step; every value fits in 15 bits.
    std::uint32_t state = 0xFFFFFFFFu;
    const std::uint32_t expected_state = static_cast<std::uint32_t>(
        (std::uint64_t{0xFFFFFFFFu} * 1103515245u + 12345u) & 0xFFFFFFFFu);
    const std::uint16_t value = next_random(state);
    EXPECT_EQ(state, expected_state);
    EXPECT_EQ(value, (expected_state >> 16) & 0x7FFFu);
    for (int i = 0; i < 1000; ++i) EXPECT_LE(next_random(state), 32767);
}

TEST(NextRandom, SameSeedGivesSameSequence) {
    std::uint32_t a = 12345, b = 12345;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(next_random(a), next_random(b));
    EXPECT_EQ(a, b);
}

}  // namespace
