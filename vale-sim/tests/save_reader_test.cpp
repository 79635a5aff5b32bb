/*
 * Pins how the primitive readers decode little-endian save bytes, which input they refuse and with
 * what text, and that the matching writers produce bytes they accept. Readers of different result
 * types are wrapped into one text-returning signature, so a single table can drive them through
 * one parameterised test. That test also checks how far the cursor moved. Checks that take a lone
 * byte have a smaller table of their own, and the last tests write values and read them back in
 * the same order.
 */
#include "save_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <ostream>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "save_writer.hpp"

namespace {

using namespace vale_sim;
using Bytes = std::vector<std::uint8_t>;

// A reader run over a cursor, its value printed as text; errors print as
// "error: <detail>".
using Reader = std::function<std::string(ByteCursor&)>;

// T has to be named by the caller, since it can't be deduced from a lambda passed as `show`; F is
// deduced. Both callables are captured by copy, so the returned Reader outlives the call that
// built it.
template <class T, class F>
Reader reader(F read, std::function<std::string(const T&)> show) {
    return [read, show](ByteCursor& in) -> std::string {
        auto result = read(in);
        // Refusals and values share one string, so a table row needs a single expected text for
        // either outcome. The prefix is what the parameterised test later uses to tell them apart.
        if (!result) return "error: " + result.error();
        return show(*result);
    };
}

// fmt prints a std::uint8_t as a number and not as a character, and a bool as true or false; the
// expected texts in the tables rely on both.
template <class T>
std::string number(const T& v) {
    return fmt::format("{}", v);
}

std::string show_tile(const Tile& t) { return tile_text(t); }
std::string show_use(const ObjectUse& u) { return fmt::format("{}/{}/{}", u.phase, u.colour_set, u.value); }
std::string show_motion(const CreatureMotion& m) { return fmt::format("{}/{}/{}", m.moving, m.direction, m.step); }
// The level is cast because it is an enum; the expected texts hold its numeric value.
std::string show_terrain(const TileTerrain& t) {
    return fmt::format("level {} low {} shore {}", static_cast<int>(t.level), t.low, t.shore);
}

// Takes the bit pattern instead of a float, so that a row can hold an exact NaN or infinity:
// 0xFFC00001 is a NaN with its sign bit set.
Bytes f32_bytes(std::uint32_t bits) {
    Bytes out;
    write_u32(out, bits);
    return out;
}

// These objects are initialised from top to bottom within the file, so they have to stand above
// CASES, which copies them.
const Reader U8 = reader<std::uint8_t>(read_u8, number<std::uint8_t>);
const Reader U16 = reader<std::uint16_t>(read_u16, number<std::uint16_t>);
const Reader U32 = reader<std::uint32_t>(read_u32, number<std::uint32_t>);
const Reader I32 = reader<std::int32_t>(read_i32, number<std::int32_t>);
const Reader F32 = reader<float>(read_f32, float_text);
const Reader BOOL = reader<bool>(read_bool, number<bool>);
// Shows only the length of the piece that was read. Its contents are compared in
// WritesWhatTheReadersRead.
const Reader BYTES3 = reader<ByteCursor>([](ByteCursor& in) { return read_bytes(in, 3); },
                                         [](const ByteCursor& b) { return fmt::format("{}", b.size()); });
// `min` is the least number of bytes one record can take. A count is refused when count * min is
// more than what follows it: with min 2, a count of 2 fits in 4 bytes, but 3 needs 6 and fails
// with 5.
Reader count(std::uint32_t min) {
    return reader<std::uint32_t>([min](ByteCursor& in) { return read_count(in, min); }, number<std::uint32_t>);
}
const Reader STRING = reader<std::string>(read_string, [](const std::string& s) { return "'" + s + "'"; });
const Reader TILE = reader<Tile>(read_tile, show_tile);
// The label handed to read_type_key comes back at the front of its refusal, as in "identified:
// type 0".
const Reader KEY = reader<ObjectType>([](ByteCursor& in) { return read_type_key(in, "identified"); },
                                      number<ObjectType>);
const Reader COLOUR = reader<std::uint8_t>(read_colour_set, number<std::uint8_t>);
const Reader USE = reader<ObjectUse>(read_object_use, show_use);
const Reader MOTION = reader<CreatureMotion>(read_creature_motion, show_motion);

struct Case {
    const char* name;
    Reader read;
    Bytes bytes;
    std::string expected;
    // Bytes the reader takes on success; a failure takes none.
    std::size_t taken;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter; without
// it, a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Primitives : public testing::TestWithParam<Case> {};

TEST_P(Primitives, ReadsOrRefusesWithItsText) {
    const Case& c = GetParam();
    // The cursor only views the bytes, which belong to the parameter and stay alive for the whole
    // test, so the pointer comparison below is valid.
    ByteCursor in(c.bytes);
    EXPECT_EQ(c.read(in), c.expected);
    const bool failed = c.expected.starts_with("error: ");
    // A refused read must leave the cursor where it was, even when the fault lies in a later
    // field: use_phase_4 fails on its third byte and still takes none.
    EXPECT_EQ(c.bytes.size() - in.size(), failed ? 0 : c.taken) << "bytes taken";
    if (!failed) {
        // The size alone would not show which end was consumed; the cursor must now point at the
        // first unread byte. After the "string" row that is the '!' behind the 7 bytes taken.
        EXPECT_EQ(in.data(), c.bytes.data() + c.taken);
    }
}

// Several rows sit on either side of a limit: tile coordinate 127 and 128, colour set 107 and 108,
// turn codes 1 to 8 against 0 and 9. Where two faults could be reported, the text fixes which
// check runs first: {0, 108} is refused for its colour set, not as state on a free object. A free
// object reads back with phase 255. Rows with spare bytes at the end show that a reader stops at
// its own length.
const Case CASES[] = {
    {"u8", U8, {0xFE, 9}, "254", 1},
    {"u8_empty", U8, {}, "error: truncated", 0},
    {"u16_little_endian", U16, {0x34, 0x12}, "4660", 2},
    {"u16_short", U16, {0x34}, "error: truncated", 0},
    {"u32_little_endian", U32, {0x78, 0x56, 0x34, 0x12}, "305419896", 4},
    {"u32_short", U32, {1, 2, 3}, "error: truncated", 0},
    {"i32_negative", I32, {0xFF, 0xFF, 0xFF, 0xFF}, "-1", 4},
    {"f32", F32, f32_bytes(0x3FC00000), "1.5", 4},
    {"f32_shortest_form", F32, f32_bytes(std::bit_cast<std::uint32_t>(0.1f)), "0.1", 4},
    {"f32_nan", F32, f32_bytes(0x7FC00000), "error: float NaN", 0},
    {"f32_negative_nan", F32, f32_bytes(0xFFC00001), "error: float NaN", 0},
    {"f32_inf", F32, f32_bytes(0x7F800000), "error: float inf", 0},
    {"f32_minus_inf", F32, f32_bytes(0xFF800000), "error: float -inf", 0},
    {"f32_short", F32, {0, 0, 0}, "error: truncated", 0},
    {"bool_false", BOOL, {0}, "false", 1},
    {"bool_true", BOOL, {1}, "true", 1},
    {"bool_bad", BOOL, {2}, "error: bad flag 2", 0},
    {"bool_empty", BOOL, {}, "error: truncated", 0},
    {"bytes", BYTES3, {1, 2, 3, 4}, "3", 3},
    {"bytes_short", BYTES3, {1, 2}, "error: truncated", 0},
    {"count_fits_exactly", count(2), {2, 0, 0, 0, 9, 9, 9, 9}, "2", 4},
    {"count_exceeds", count(2), {3, 0, 0, 0, 9, 9, 9, 9, 9}, "error: count 3 exceeds the data", 0},
    // 1000 records of 15 bytes cannot be in 100 bytes.
    {"count_thousand_objects", count(15), [] {
         Bytes b{0xE8, 0x03, 0, 0};
         b.resize(104);
         return b;
     }(),
     "error: count 1000 exceeds the data", 0},
    // 2^31 × 2 wraps to 0 in 32 bits; the check must not.
    {"count_product_in_64_bits", count(2), {0, 0, 0, 0x80, 1, 2}, "error: count 2147483648 exceeds the data", 0},
    {"count_min_zero_counts_as_one", count(0), {3, 0, 0, 0, 7, 7}, "error: count 3 exceeds the data", 0},
    {"count_zero", count(722), {0, 0, 0, 0}, "0", 4},
    {"count_short", count(1), {0, 0, 0}, "error: truncated", 0},
    {"string", STRING, {3, 0, 0, 0, 'A', 'n', 'n', '!'}, "'Ann'", 7},
    {"string_utf8", STRING, {2, 0, 0, 0, 0xC3, 0xA9}, "'\xC3\xA9'", 6},
    {"string_empty", STRING, {0, 0, 0, 0}, "''", 4},
    {"string_too_long", STRING, {10, 0, 0, 0, 'A'}, "error: count 10 exceeds the data", 0},
    {"string_short_length", STRING, {1, 0}, "error: truncated", 0},
    {"string_stray_continuation", STRING, {2, 0, 0, 0, 'A', 0x80}, "error: name: invalid UTF-8 byte 0x80 at index 1", 0},
    {"string_overlong", STRING, {2, 0, 0, 0, 0xC0, 0x80}, "error: name: invalid UTF-8 byte 0xc0 at index 0", 0},
    {"string_surrogate", STRING, {3, 0, 0, 0, 0xED, 0xA0, 0x80}, "error: name: invalid UTF-8 sequence at index 0", 0},
    {"string_above_unicode", STRING, {4, 0, 0, 0, 0xF4, 0x90, 0x80, 0x80}, "error: name: invalid UTF-8 sequence at index 0", 0},
    {"string_cut_sequence", STRING, {2, 0, 0, 0, 'A', 0xE2}, "error: name: incomplete UTF-8 sequence at index 1", 0},
    {"tile_x_first", TILE, {7, 5}, "Tile { y: 5, x: 7 }", 2},
    {"tile_corner", TILE, {127, 127}, "Tile { y: 127, x: 127 }", 2},
    {"tile_x_outside", TILE, {128, 5}, "error: tile (128, 5)", 0},
    {"tile_y_outside", TILE, {5, 255}, "error: tile (5, 255)", 0},
    {"tile_short", TILE, {5}, "error: truncated", 0},
    {"type_key", KEY, {0x2A, 0x01}, "298", 2},
    {"type_key_zero", KEY, {0, 0}, "error: identified: type 0", 0},
    {"type_key_short", KEY, {1}, "error: truncated", 0},
    {"colour_set_highest", COLOUR, {107}, "107", 1},
    {"colour_set_outside", COLOUR, {108}, "error: colour set 108", 0},
    {"colour_set_empty", COLOUR, {}, "error: truncated", 0},
    // Phase codes 0..3 stand for the phases 1, 2, 3 and 0.
    {"use_code_0", USE, {1, 7, 0, 9}, "1/7/9", 4},
    {"use_code_1", USE, {1, 7, 1, 9}, "2/7/9", 4},
    {"use_code_2", USE, {1, 7, 2, 9}, "3/7/9", 4},
    {"use_code_3", USE, {1, 107, 3, 255}, "0/107/255", 4},
    {"use_free", USE, {0, 0, 0, 0}, "255/0/0", 4},
    {"use_free_with_colour", USE, {0, 5, 0, 0}, "error: use state on a free object", 0},
    {"use_free_with_phase", USE, {0, 0, 2, 0}, "error: use state on a free object", 0},
    {"use_free_with_value", USE, {0, 0, 0, 1}, "error: use state on a free object", 0},
    {"use_phase_4", USE, {1, 0, 4, 0}, "error: use phase 4", 0},
    {"use_colour_checked_first", USE, {0, 108}, "error: colour set 108", 0},
    {"use_bad_flag", USE, {2, 0, 0, 0}, "error: bad flag 2", 0},
    {"use_short", USE, {1, 3, 0}, "error: truncated", 0},
    {"motion_standing", MOTION, {0, 3, 0}, "0/3/0", 3},
    {"motion_turning_any_step", MOTION, {1, 8, 200}, "1/8/200", 3},
    {"motion_turning_first_code", MOTION, {1, 1, 0}, "1/1/0", 3},
    {"motion_turn_code_0", MOTION, {1, 0, 0}, "error: creature motion 1/0/0", 0},
    {"motion_turn_code_9", MOTION, {1, 9, 0}, "error: creature motion 1/9/0", 0},
    {"motion_facing_4", MOTION, {0, 4, 0}, "error: creature motion 0/4/0", 0},
    {"motion_standing_with_step", MOTION, {0, 1, 2}, "error: creature motion 0/1/2", 0},
    {"motion_moving_2", MOTION, {2, 1, 0}, "error: creature motion 2/1/0", 0},
    {"motion_short", MOTION, {0, 1}, "error: truncated", 0},
};

// The row's name becomes the test's name, so names must be unique and made of letters, digits and
// underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Table, Primitives, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// These functions get a byte that has already been taken from the data, so there is no cursor to
// check and no truncated case.
TEST(ByteChecks, ValidateBytesAlreadyRead) {
    struct Row {
        std::function<std::string(std::uint8_t)> check;
        std::uint8_t byte;
        std::string expected;
    };
    auto level = [](std::uint8_t b) {
        auto r = read_terrain_level(b);
        // The enum is cast to int so that number can format it; the same goes for the vegetation
        // and ranger checks below.
        return r ? number(static_cast<int>(*r)) : "error: " + r.error();
    };
    auto vegetation = [](std::uint8_t b) {
        auto r = read_vegetation(b);
        return r ? number(static_cast<int>(*r)) : "error: " + r.error();
    };
    auto ranger = [](std::uint8_t b) {
        auto r = read_ranger_class(b);
        return r ? number(static_cast<int>(*r)) : "error: " + r.error();
    };
    // The low two bits hold the level, 0x08 the low flag and the high four bits the shore; 0x04
    // must be clear. So 0x5A, 0101 1010 in binary, is level 2, low, shore 5, while 0xAC is refused
    // for its 0x04 bit. Level 3 fails with the same text as read_terrain_level gives.
    auto terrain = [](std::uint8_t b) {
        auto r = decode_tile_byte(b);
        return r ? show_terrain(*r) : "error: " + r.error();
    };
    const Row rows[] = {
        {level, 2, "2"},
        {level, 3, "error: terrain level 3"},
        {vegetation, 2, "2"},
        {vegetation, 3, "error: vegetation 3"},
        {ranger, 4, "4"},
        {ranger, 5, "error: ranger class 5"},
        {terrain, 0x00, "level 0 low false shore 0"},
        {terrain, 0xF9, "level 1 low true shore 15"},
        {terrain, 0x5A, "level 2 low true shore 5"},
        {terrain, 0x04, "error: terrain byte 0x04"},
        {terrain, 0xAC, "error: terrain byte 0xac"},
        {terrain, 0x03, "error: terrain level 3"},
        {terrain, 0x0B, "error: terrain level 3"},
    };
    // The byte is widened to int because a stream would print a std::uint8_t as a character.
    for (const Row& row : rows) EXPECT_EQ(row.check(row.byte), row.expected) << "byte " << int{row.byte};
}

TEST(FloatText, ShortestFormAndSpecials) {
    EXPECT_EQ(float_text(0.1f), "0.1");
    EXPECT_EQ(float_text(-2.5f), "-2.5");
    // The smallest denormal is about 1.4e-45, but one digit is enough to read the same float back,
    // so the shortest form is 1e-45.
    EXPECT_EQ(float_text(std::numeric_limits<float>::denorm_min()), "1e-45");
    EXPECT_EQ(float_text(std::numeric_limits<float>::quiet_NaN()), "NaN");
    // The sign of a NaN is dropped, while that of an infinity is kept.
    EXPECT_EQ(float_text(-std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(float_text(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(float_text(-std::numeric_limits<float>::infinity()), "-inf");
}

// The reads below must follow the order of these writes, since each reader takes the next bytes as
// its own type. One wrong width would shift everything after it.
TEST(SaveWriter, WritesWhatTheReadersRead) {
    SaveBytes out;
    write_u8(out, 200);
    write_u16(out, 0xBEEF);
    write_u32(out, 0xDEADBEEF);
    write_i32(out, -15000);
    write_f32(out, 0.75f);
    write_bool(out, true);
    write_count(out, 2);
    // The length in front counts bytes, not characters: this string has 8 characters and 9 bytes.
    write_string(out, "Ranger \xC3\xA9");
    write_tile(out, Tile{5, 7});
    const std::uint8_t raw[] = {9, 8};
    write_bytes(out, raw);

    ByteCursor in(out);
    EXPECT_EQ(read_u8(in), 200);
    EXPECT_EQ(read_u16(in), 0xBEEF);
    EXPECT_EQ(read_u32(in), 0xDEADBEEFu);
    EXPECT_EQ(read_i32(in), -15000);
    EXPECT_EQ(read_f32(in), 0.75f);
    EXPECT_EQ(read_bool(in), true);
    // With min 1 the count of 2 passes because the string, tile and raw bytes still follow it.
    EXPECT_EQ(read_count(in, 1), 2u);
    EXPECT_EQ(read_string(in), "Ranger \xC3\xA9");
    EXPECT_EQ(read_tile(in), (Tile{5, 7}));
    auto rest = read_bytes(in, 2);
    // Stops the test here on a refusal, because the next line dereferences the result.
    ASSERT_TRUE(rest);
    EXPECT_EQ(Bytes(rest->begin(), rest->end()), (Bytes{9, 8}));
    // Nothing may be left over, which would mean that a writer put out more than its reader takes.
    EXPECT_TRUE(in.empty());
}

// A round trip would still pass if writer and reader both swapped the coordinates, so the bytes
// are compared directly: y 5 and x 7 are stored as 7, 5.
TEST(SaveWriter, TileIsXThenY) {
    SaveBytes out;
    write_tile(out, Tile{5, 7});
    EXPECT_EQ(out, (Bytes{7, 5}));
}

}  // namespace
