/*
 * Checks decode_cursor, which turns a cursor resource into a hot spot and RGBA pixels, top row
 * first. One test spells a resource out byte by byte; the others describe it in a Dib, whose
 * fields are written without being checked against each other, so a test can state sizes and
 * counts that disagree with the data. The accepted cases show how colour, mask and alpha combine
 * at each depth. The refused ones fix the error for each fault and, where a resource has two,
 * which of them is reported.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vale_base/bytes.hpp"
#include "vale_formats/cursor.hpp"

using namespace vale_formats;

namespace {

using Px = std::array<std::uint8_t, 4>;

// A cursor resource laid out field by field: hot spot, bitmap header, palette,
// colour rows and mask rows exactly as given (rows bottom-up, already padded).
struct Dib {
    // These four bytes come before the bitmap header, so an offset in the expected errors is the
    // offset within the header plus 4.
    std::uint16_t hotspot_x = 0, hotspot_y = 0;
    std::uint32_t header_size = 40;
    // The stored height counts colour rows and mask rows together, so it is twice the height of
    // the cursor.
    std::int32_t width = 0, height = 0;
    std::uint16_t planes = 1, bits = 1;
    // A used count of 0 means the full palette for depths up to 8 bits, that is 2, 16 or 256
    // entries; at 32 bits it means no palette.
    std::uint32_t compression = 0, used = 0;
    std::vector<std::uint8_t> palette;  // blue, green, red, reserved
    std::vector<std::uint8_t> colour;
    std::vector<std::uint8_t> mask;

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out;
        vale_base::append_le(out, hotspot_x);
        vale_base::append_le(out, hotspot_y);
        vale_base::append_le(out, header_size);
        vale_base::append_le(out, width);
        vale_base::append_le(out, height);
        vale_base::append_le(out, planes);
        vale_base::append_le(out, bits);
        vale_base::append_le(out, compression);
        // Filler, so that a decoder relying on one of these fields would go wrong in the tests.
        for (int i = 0; i < 3; ++i) vale_base::append_le<std::uint32_t>(out, 0xEEEE'EEEE);  // image size, resolutions
        vale_base::append_le(out, used);
        vale_base::append_le<std::uint32_t>(out, 0);
        // The hot spot's 4 bytes are counted in, so the palette starts at 4 + header_size. A
        // stated size below 40 shortens nothing: the field is then wrong while the 40 bytes
        // remain.
        if (header_size > 40) out.resize(4 + header_size, 0xAB);
        out.insert(out.end(), palette.begin(), palette.end());
        out.insert(out.end(), colour.begin(), colour.end());
        out.insert(out.end(), mask.begin(), mask.end());
        return out;
    }
};

std::vector<Px> pixels(const Cursor& c) {
    std::vector<Px> out;
    // Testing i + 3 leaves out an incomplete last pixel instead of reading past the end.
    for (std::size_t i = 0; i + 3 < c.rgba.size(); i += 4) out.push_back({c.rgba[i], c.rgba[i + 1], c.rgba[i + 2], c.rgba[i + 3]});
    return out;
}

// A pixel cut out by the mask loses its colour too, so it compares equal to four zeros. That
// differs from a 32-bit image with its own alpha, where colour survives at alpha 0.
constexpr Px CLEAR{0, 0, 0, 0};
constexpr Px WHITE{255, 255, 255, 255};
constexpr Px BLACK{0, 0, 0, 255};

}  // namespace

// A 2 × 2 one-bit cursor written out byte by byte.
TEST(Cursor, DecodesOneBitCursorFromRawBytes) {
    const std::vector<std::uint8_t> bytes = {
        0x01, 0x00, 0x00, 0x00,                          // hot spot (1, 0)
        0x28, 0x00, 0x00, 0x00,                          // header of 40 bytes
        0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,  // 2 wide, 4 high (colour and mask)
        0x01, 0x00, 0x01, 0x00,                          // 1 plane, 1 bit
        0x00, 0x00, 0x00, 0x00,                          // no compression
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // colours used 0 (two), important
        0x30, 0x20, 0x10, 0x00, 0xFF, 0x80, 0x00, 0x00,  // palette: (16, 32, 48), (0, 128, 255)
        0x80, 0x00, 0x00, 0x00,                          // colour, bottom row: 1 0
        0x40, 0x00, 0x00, 0x00,                          // colour, top row:    0 1
        0xC0, 0x00, 0x00, 0x00,                          // mask, bottom row:   1 1
        0x00, 0x00, 0x00, 0x00,                          // mask, top row:      0 0
    };
    auto c = decode_cursor(bytes);
    ASSERT_TRUE(c.has_value()) << c.error().message();
    EXPECT_EQ(c->width, 2);
    EXPECT_EQ(c->height, 2);
    EXPECT_EQ(c->hotspot_x, 1);
    EXPECT_EQ(c->hotspot_y, 0);
    // The top row has colour bits 0 1 and mask bits 0 0, so it shows both palette colours. The
    // bottom row has colour bits 1 0 under mask bits 1 1: a set colour bit under a set mask bit
    // becomes white, whatever the palette says, and a clear one becomes transparent.
    EXPECT_EQ(pixels(*c), (std::vector<Px>{{16, 32, 48, 255}, {0, 128, 255, 255}, WHITE, CLEAR}));
}

TEST(Cursor, DecodesEveryDepth) {
    struct Case {
        const char* name;
        Dib dib;
        std::vector<Px> expected;  // top row first
    };
    // The rule that a masked set bit turns white holds for 1 bit only: in the 8-bit case index 1
    // under mask 0x40 is transparent. Four-bit pixels are read high half first, so 0x25 0xF0 gives
    // indexes 2, 5 and 15, of which the last two lie past the four colours. In the 24-bit case the
    // two palette entries must be skipped, although no pixel uses them. In the last case a single
    // alpha of 0x40 makes all alpha bytes count, so the other pixels keep alpha 0.
    const Case cases[] = {
        {"1 bit, one palette entry: set bits are white",
         {.width = 4, .height = 2, .bits = 1, .used = 1, .palette = {3, 2, 1, 0}, .colour = {0x60, 0, 0, 0},
          .mask = {0x30, 0, 0, 0}},
         {{1, 2, 3, 255}, WHITE, WHITE, CLEAR}},
        {"4 bits, four colours: indexes past them are black",
         {.width = 3, .height = 4, .bits = 4, .used = 4,
          .palette = {0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0, 0, 40, 40, 40, 0},
          .colour = {0x13, 0x00, 0, 0, 0x25, 0xF0, 0, 0}, .mask = {0x20, 0, 0, 0, 0, 0, 0, 0}},
         {{0, 0, 30, 255}, BLACK, BLACK, {0, 20, 0, 255}, {40, 40, 40, 255}, CLEAR}},
        {"8 bits, three colours, rows padded to four bytes",
         {.width = 5, .height = 2, .bits = 8, .used = 3, .palette = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0},
          .colour = {0, 1, 2, 3, 200, 0, 0, 0}, .mask = {0x40, 0, 0, 0}},
         {{1, 1, 1, 255}, CLEAR, {3, 3, 3, 255}, BLACK, BLACK}},
        {"24 bits after a longer header and an unused palette",
         {.header_size = 44, .width = 1, .height = 4, .bits = 24, .used = 2, .palette = {9, 9, 9, 0, 9, 9, 9, 0},
          .colour = {0x03, 0x02, 0x01, 0, 0x30, 0x20, 0x10, 0}, .mask = {0x80, 0, 0, 0, 0, 0, 0, 0}},
         {{0x10, 0x20, 0x30, 255}, CLEAR}},
        {"32 bits without alpha: the mask decides",
         {.width = 2, .height = 2, .bits = 32, .palette = {}, .colour = {3, 2, 1, 0, 6, 5, 4, 0}, .mask = {0x40, 0, 0, 0}},
         {{1, 2, 3, 255}, CLEAR}},
        {"32 bits with one alpha byte: alpha everywhere, mask ignored",
         {.width = 2, .height = 4, .bits = 32, .palette = {}, .colour = {9, 8, 7, 0, 0, 0, 0, 0x40, 3, 2, 1, 0, 6, 5, 4, 0},
          .mask = {0xC0, 0, 0, 0, 0xC0, 0, 0, 0}},
         {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {0, 0, 0, 0x40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cursor = decode_cursor(c.dib.bytes());
        ASSERT_TRUE(cursor.has_value()) << cursor.error().message();
        EXPECT_EQ(cursor->width, c.dib.width);
        EXPECT_EQ(cursor->height, c.dib.height / 2);
        EXPECT_EQ(pixels(*cursor), c.expected);
    }
}

TEST(Cursor, AcceptsTheLargestSize) {
    // One row of 256 one-bit pixels takes 256 / 8 = 32 bytes, already a multiple of four, and
    // there are 256 rows each of colour and mask. The hot spot lies on the last pixel.
    Dib dib{.hotspot_x = 255, .hotspot_y = 255, .width = 256, .height = 512, .bits = 1, .palette = {0, 0, 0, 0, 0, 0, 0, 0},
            .colour = std::vector<std::uint8_t>(32 * 256, 0), .mask = std::vector<std::uint8_t>(32 * 256, 0xFF)};
    auto c = decode_cursor(dib.bytes());
    ASSERT_TRUE(c.has_value()) << c.error().message();
    EXPECT_EQ(c->width, 256);
    EXPECT_EQ(c->height, 256);
    // Colour bits of 0 under a mask of all ones are transparent, so all 262144 bytes must be zero.
    EXPECT_EQ(c->rgba, std::vector<std::uint8_t>(256 * 256 * 4, 0));
}

TEST(Cursor, RefusesMalformedImages) {
    const std::vector<std::uint8_t> two_colours = {0, 0, 0, 0, 0, 0, 0, 0};
    // A valid 8 × 2 one-bit cursor of 68 bytes: palette at 44, colour rows at 52, mask rows at 60.
    const Dib good{.width = 8, .height = 4, .bits = 1, .palette = two_colours, .colour = {0, 0, 0, 0, 0, 0, 0, 0},
                   .mask = {0, 0, 0, 0, 0, 0, 0, 0}};
    // Works on a copy of the valid cursor, so each case differs from it only in the fields its
    // change sets. The rows are not resized to match, which is why a changed width or depth can
    // run out of data.
    auto with = [&](auto change) {
        Dib d = good;
        change(d);
        return d.bytes();
    };
    // Takes the bytes by value and shortens that copy, so the shared 68-byte original can be cut
    // again for other cases.
    auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const std::vector<std::uint8_t> whole = good.bytes();
    auto invalid = [](std::string reason) { return FormatError::invalid("PE cursor DIB", std::move(reason)); };
    // The offset is the start of the field or block that fell short, and needed is the number of
    // bytes missing from it.
    auto truncated = [](std::size_t offset, std::size_t needed) {
        return FormatError::truncated("PE cursor DIB", offset, needed);
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        FormatError expected;
    };
    const Case cases[] = {
        {"hot spot cut", cut(whole, 3), truncated(2, 1)},
        {"short header size judged before the rest", cut(with([](Dib& d) { d.header_size = 39; }), 8),
         invalid("DIB header of 39 bytes (minimum 40)")},
        {"header cut", cut(whole, 22), truncated(20, 2)},
        {"two planes", with([](Dib& d) { d.planes = 2; }), invalid("unsupported plane count 2")},
        {"planes before compression", with([](Dib& d) { d.planes = 0; d.compression = 1; }),
         invalid("unsupported plane count 0")},
        {"compressed", with([](Dib& d) { d.compression = 1; }), invalid("unsupported DIB compression 1")},
        {"zero width", with([](Dib& d) { d.width = 0; }), invalid("invalid cursor DIB dimensions 0\u00D74")},
        {"negative width", with([](Dib& d) { d.width = -8; }), invalid("invalid cursor DIB dimensions -8\u00D74")},
        {"odd height", with([](Dib& d) { d.height = 63; }), invalid("invalid cursor DIB dimensions 8\u00D763")},
        {"top-down height", with([](Dib& d) { d.height = -64; }), invalid("invalid cursor DIB dimensions 8\u00D7-64")},
        {"too wide", with([](Dib& d) { d.width = 257; }), invalid("cursor width 257 exceeds 256")},
        {"too high", with([](Dib& d) { d.height = 514; }), invalid("cursor height 257 exceeds 256")},
        {"longer header cut", cut(with([](Dib& d) { d.header_size = 48; }), 46), truncated(44, 6)},
        {"header cut before depth is judged",
         cut(with([](Dib& d) { d.header_size = 48; d.bits = 16; }), 46),
         truncated(44, 6)},
        {"sixteen bits", with([](Dib& d) { d.bits = 16; }), invalid("unsupported bit depth 16")},
        {"1-bit palette too long", with([](Dib& d) { d.used = 3; }), invalid("palette size 3 exceeds 2 for 1-bpp cursor")},
        {"4-bit palette too long", with([](Dib& d) { d.bits = 4; d.used = 17; }),
         invalid("palette size 17 exceeds 16 for 4-bpp cursor")},
        {"8-bit palette too long", with([](Dib& d) { d.bits = 8; d.used = 257; }),
         invalid("palette size 257 exceeds 256 for 8-bpp cursor")},
        {"24-bit palette implausible", with([](Dib& d) { d.bits = 24; d.used = 257; }), invalid("implausible palette size 257")},
        {"32-bit palette implausible", with([](Dib& d) { d.bits = 32; d.used = 300; }), invalid("implausible palette size 300")},
        {"1-bit palette cut", cut(whole, 49), truncated(44, 3)},
        {"4-bit palette of 0 means 16", with([](Dib& d) { d.bits = 4; }), truncated(44, 64 - 24)},
        {"8-bit palette of 0 means 256", with([](Dib& d) { d.bits = 8; }), truncated(44, 1024 - 24)},
        {"colour rows cut", cut(whole, 54), truncated(52, 6)},
        {"rows padded to four bytes", with([](Dib& d) { d.width = 33; }), truncated(68, 16)},
        {"mask rows cut", cut(whole, 67), truncated(60, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cursor = decode_cursor(c.bytes);
        // Fatal, because the error may only be read when decoding has failed.
        ASSERT_FALSE(cursor.has_value());
        EXPECT_EQ(cursor.error(), c.expected) << cursor.error().message();
    }
}
