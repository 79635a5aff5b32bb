/*
 * Pins down the integer and byte-reading helpers at their edges: negative operands, exact halves,
 * the limits of each type and reads that run past the input. Expected values are written out, not
 * computed with the helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "vale_base/bytes.hpp"
#include "vale_base/int.hpp"

using namespace vale_base;

TEST(IntHelpers, DivisionRoundsTheNamedWay) {
    struct Case { int a, b, floor, mod, trunc; };
    // For -7 / 2 the quotient is -3.5: floor gives -4, truncation -3, and the floor remainder is
    // -7 - (-4 * 2) = 1. The remainder takes the divisor's sign, so 7 and -2 give -1.
    for (auto c : {Case{7, 2, 3, 1, 3}, Case{-7, 2, -4, 1, -3}, Case{7, -2, -4, -1, -3}, Case{-7, -2, 3, -1, 3},
                   Case{-8, 2, -4, 0, -4}, Case{0, 5, 0, 0, 0}}) {
        EXPECT_EQ(floor_div(c.a, c.b), c.floor) << c.a << "/" << c.b;
        EXPECT_EQ(floor_mod(c.a, c.b), c.mod) << c.a << "%" << c.b;
        EXPECT_EQ(trunc_div(c.a, c.b), c.trunc) << c.a << "/" << c.b;
    }
}

TEST(IntHelpers, RoundHalfAwayFromZero) {
    EXPECT_EQ(round_half_away(2.5), 3);
    EXPECT_EQ(round_half_away(-2.5), -3);
    EXPECT_EQ(round_half_away(2.4999), 2);
    // Far outside the 64-bit range, so the result stops at the maximum.
    EXPECT_EQ(round_half_away(1e300), std::numeric_limits<std::int64_t>::max());
}

TEST(IntHelpers, SaturatingAndWrapping) {
    EXPECT_EQ(sat_add<std::uint8_t>(200, 100), 255);
    EXPECT_EQ(sat_sub<std::uint8_t>(10, 20), 0);
    EXPECT_EQ(sat_add<std::int32_t>(std::numeric_limits<std::int32_t>::max(), 1), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(sat_sub<std::int32_t>(std::numeric_limits<std::int32_t>::min(), 1), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(sat_mul<std::int32_t>(-70000, 70000), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(sat_mul<std::uint32_t>(70000, 70000), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(wrap_add<std::int16_t>(32767, 1), -32768);
    // 7 * 1103515245 = 7724606715, less 2^32 is 3429639419, plus 12345 is 3429651764.
    EXPECT_EQ(wrap_mul<std::uint32_t>(7u, 1103515245u) + 12345u, 3429651764u);
    // As plain int this product would overflow, since 16-bit operands are promoted; its low 16
    // bits are 1.
    EXPECT_EQ(wrap_mul<std::uint16_t>(65535, 65535), 1);
    EXPECT_EQ(wrap_mul<std::int16_t>(-32768, -1), -32768);
    EXPECT_EQ(wrap_mul<std::uint64_t>(1ull << 63, 2), 0u);
    EXPECT_EQ(clamp_cast<std::uint8_t>(-5), 0);
    EXPECT_EQ(clamp_cast<std::uint8_t>(300), 255);
}

TEST(Bytes, LittleEndianReadsStayInsideTheInput) {
    const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF};
    EXPECT_EQ(read_le<std::uint16_t>(data, 0), 0x0201);
    EXPECT_EQ(read_le<std::uint32_t>(data, 0), 0x04030201u);
    EXPECT_EQ(read_le<std::int16_t>(data, 4), -1);
    // Four bytes from offset 3 would need seven bytes, and there are six.
    EXPECT_EQ(read_le<std::uint32_t>(data, 3), std::nullopt);
    // Two of the four bytes at offset 10 are present, so two are missing; further out the answer
    // stays at four.
    EXPECT_EQ(shortfall(12, 10, 4), 2u);
    EXPECT_EQ(shortfall(12, 12, 4), 4u);
    EXPECT_EQ(shortfall(12, 40, 4), 4u);
    EXPECT_TRUE(range_fits(10, 10, 0));
    // 2 plus the largest 64-bit value wraps to 1, so a check by simple addition would accept this
    // range.
    EXPECT_FALSE(range_fits(10, 2, std::numeric_limits<std::uint64_t>::max()));
}
