/*
 * Tests the sprite decoder and the helpers that write sprites, against each other and against
 * bytes spelled out by hand. An entry is a 13-byte header followed by one run-coded row for each
 * line of the picture. Decoding gives a colour array and a mask of the same size, and the mask,
 * not the colour, says whether a pixel is opaque. The hand-written bytes matter because a round
 * trip alone would not notice a mistake shared by writer and decoder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "vale_formats/sprite.hpp"
#include "vale_test/sprite_writer.hpp"

using namespace vale_formats;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 13-byte header (size field, width, height, offsets 0, transparent index)
// around hand-written rows, so each case shows only the bytes it is about.
Bytes entry(std::uint16_t width, std::uint16_t height, std::uint8_t transparent_index, const Bytes& rows) {
    // The size field leaves out its own 4 bytes: 9 for the rest of the header, plus the rows. One
    // empty row of 2 bytes gives 11 in a 15-byte entry.
    const std::uint32_t size = static_cast<std::uint32_t>(9 + rows.size());
    Bytes out = {static_cast<std::uint8_t>(size),         static_cast<std::uint8_t>(size >> 8),
                 static_cast<std::uint8_t>(size >> 16),   static_cast<std::uint8_t>(size >> 24),
                 static_cast<std::uint8_t>(width),        static_cast<std::uint8_t>(width >> 8),
                 static_cast<std::uint8_t>(height),       static_cast<std::uint8_t>(height >> 8),
                 0,                                       0,
                 0,                                       0,
                 transparent_index};
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace

TEST(Sprite, DecodesEveryOperation) {
    // A row starts with a 2-byte length that includes itself, and each operation is an opcode and
    // a count stored one too low. Row 0 takes 2 + 2 + 5 = 9 bytes: 03 01 skips 2 pixels and 01 02
    // copies 3. Opcode 2 repeats one colour; opcode 4 copies pixels but makes holes of those equal
    // to the transparent index.
    const Bytes bytes = {
        0x24, 0x00, 0x00, 0x00,  // size: 36 = 40 − 4
        0x06, 0x00,              // width 6
        0x03, 0x00,              // height 3
        0xFD, 0xFF,              // x_offset −3
        0xFA, 0xFF,              // y_offset −6
        0x09,                    // transparent index 9
        // row 0: skip 2, literal 10 11 12; the last pixel is left uncovered
        0x09, 0x00, 0x03, 0x01, 0x01, 0x02, 0x0A, 0x0B, 0x0C,
        // row 1: fill 6 with 42
        0x05, 0x00, 0x02, 0x05, 0x2A,
        // row 2: literal with transparency 9 20 9 21, then fill 2 with the transparent index
        0x0B, 0x00, 0x04, 0x03, 0x09, 0x14, 0x09, 0x15, 0x02, 0x01, 0x09,
        0x00, 0x00,  // two ignored bytes after the last row
    };
    auto s = Sprite::parse(bytes);
    ASSERT_TRUE(s.has_value()) << s.error().message();
    EXPECT_EQ(s->width, 6);
    EXPECT_EQ(s->height, 3);
    EXPECT_EQ(s->x_offset, -3);
    EXPECT_EQ(s->y_offset, -6);
    EXPECT_EQ(s->transparent_index, 9);
    EXPECT_EQ(s->pixels, (Bytes{0, 0, 10, 11, 12, 0,  //
                                42, 42, 42, 42, 42, 42,  //
                                9, 20, 9, 21, 9, 9}));
    // In row 2 the value 9 is a hole when it comes from opcode 4 and opaque when it comes from the
    // fill. The pixel that row 0 does not reach keeps colour 0 and mask 0.
    EXPECT_EQ(s->mask, (Bytes{0, 0, 1, 1, 1, 0,  //
                              1, 1, 1, 1, 1, 1,  //
                              0, 1, 0, 1, 1, 1}));
    EXPECT_FALSE(s->opaque(5, 0));
    EXPECT_TRUE(s->opaque(4, 2));
}

TEST(Sprite, DecodesTheEdgeCasesOfTheFormat) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint16_t width, height;
        Bytes pixels, mask;
    };
    // A count byte of 0xFF means 256 pixels, the longest single run. The two entries holding 05 07
    // 05 differ only in the opcode, 4 or 1, and that alone decides whether the outer pixels are
    // holes.
    const Case cases[] = {
        {"height 0: the 13-byte header alone", entry(7, 0, 0, {}), 7, 0, {}, {}},
        {"width 0 with empty rows", entry(0, 2, 0, {0x02, 0x00, 0x02, 0x00}), 0, 2, {}, {}},
        {"a row of no operations", entry(1, 1, 0, {0x02, 0x00}), 1, 1, {0}, {0}},
        {"holes of the transparent index", entry(3, 1, 5, {0x07, 0x00, 0x04, 0x02, 0x05, 0x07, 0x05}), 3, 1,
         {5, 7, 5}, {0, 1, 0}},
        {"the same bytes as a plain literal", entry(3, 1, 5, {0x07, 0x00, 0x01, 0x02, 0x05, 0x07, 0x05}), 3, 1,
         {5, 7, 5}, {1, 1, 1}},
        {"a fill of the transparent index is opaque", entry(1, 1, 5, {0x05, 0x00, 0x02, 0x00, 0x05}), 1, 1, {5},
         {1}},
        {"a skip keeps colour 0", entry(2, 1, 0, {0x07, 0x00, 0x03, 0x00, 0x01, 0x00, 0x63}), 2, 1, {0, 99},
         {0, 1}},
        {"a run of 256 pixels", entry(256, 1, 0, {0x05, 0x00, 0x02, 0xFF, 0x11}), 256, 1, Bytes(256, 0x11),
         Bytes(256, 1)},
        {"three ignored bytes", entry(1, 1, 0, {0x02, 0x00, 0xEE, 0xEE, 0xEE}), 1, 1, {0}, {0}},
    };
    for (const auto& c : cases) {
        auto s = Sprite::parse(c.bytes);
        ASSERT_TRUE(s.has_value()) << c.name << ": " << s.error().message();
        EXPECT_EQ(s->width, c.width) << c.name;
        EXPECT_EQ(s->height, c.height) << c.name;
        EXPECT_EQ(s->pixels, c.pixels) << c.name;
        EXPECT_EQ(s->mask, c.mask) << c.name;
    }
}

TEST(Sprite, AcceptsTheLargestSize) {
    Bytes rows;
    // A row of length 2 holds no operations, so 8192 bytes of rows expand to 16777216 uncovered
    // pixels.
    for (int r = 0; r < 4096; ++r) rows.insert(rows.end(), {0x02, 0x00});
    auto s = Sprite::parse(entry(4096, 4096, 0, rows));
    ASSERT_TRUE(s.has_value()) << s.error().message();
    EXPECT_EQ(s->pixels.size(), 4096u * 4096u);
    EXPECT_EQ(s->mask.size(), 4096u * 4096u);
}

// The first failure in reading order is the one reported: size field, width and height, offsets,
// rows, then leftover bytes. A height of 65535 is therefore reported even though the offsets are
// absent, and a run past the width hides an unknown opcode.
TEST(Sprite, RefusesMalformedEntries) {
    struct Case {
        const char* name;
        Bytes bytes;
        FormatError error;
    };
    // The offset counts from the start of the entry, and needed is the number of absent bytes, not
    // the size of the field.
    auto truncated = [](std::size_t offset, std::size_t needed) { return FormatError::truncated("sprite", offset, needed); };
    auto invalid = [](std::string reason) { return FormatError::invalid("sprite", std::move(reason)); };
    // The single row begins right after the header, hence offset 13 in the messages.
    auto bad_row = [](std::uint16_t width, Bytes rows) { return entry(width, 1, 0, rows); };
    // An entry of 105 bytes calls for a size field of 101, so 100 is one too low.
    Bytes size_mismatch(105, 0);
    size_mismatch[0] = 100;
    // A row length of FF FF at offset 15 announces 65533 operation bytes from offset 17; one is
    // present, so 65532 are needed. The width check looks at where a run ends: a skip of 2 and a
    // literal of 3 reach 5 in a row of 4. A surplus row is not read as a row but reported as
    // leftover bytes.
    const Case cases[] = {
        {"empty", {}, truncated(0, 4)},
        {"size field cut short", {0x01, 0x00, 0x00}, truncated(0, 1)},
        {"size field too small", size_mismatch, invalid("size field 100 does not match entry size 105")},
        {"size field too large", {0xFF, 0xFF, 0xFF, 0xFF}, invalid("size field 4294967295 does not match entry size 4")},
        {"width cut short", {0x01, 0x00, 0x00, 0x00, 0x01}, truncated(4, 1)},
        {"height missing", {0x02, 0x00, 0x00, 0x00, 0x01, 0x00}, truncated(6, 2)},
        {"width over 4096", {0x04, 0x00, 0x00, 0x00, 0x01, 0x10, 0x01, 0x00}, invalid("implausible size 4097\u00d71")},
        {"height over 4096", {0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x10}, invalid("implausible size 1\u00d74097")},
        {"height over 4096, before the offsets are read", {0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF},
         invalid("implausible size 1\u00d765535")},
        {"x_offset missing", {0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}, truncated(8, 2)},
        {"y_offset cut short", {0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, truncated(10, 1)},
        {"transparent index missing", {0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00},
         truncated(12, 1)},
        {"row length missing", entry(1, 1, 0, {}), truncated(13, 2)},
        {"second row length cut short", entry(1, 2, 0, {0x02, 0x00, 0x02}), truncated(15, 1)},
        {"row length 0", entry(1, 1, 0, {0x00, 0x00}), invalid("row 0 has length 0")},
        {"row length 1 in the second row", entry(1, 2, 0, {0x02, 0x00, 0x01, 0x00}), invalid("row 1 has length 1")},
        // Four operation bytes announced, two present.
        {"row past the entry", bad_row(4, {0x06, 0x00, 0x01, 0x00}), truncated(15, 2)},
        {"row past the entry, after a good row", entry(4, 2, 0, {0x02, 0x00, 0xFF, 0xFF, 0x03}), truncated(17, 65532)},
        {"run past the width", bad_row(4, {0x09, 0x00, 0x03, 0x01, 0x01, 0x02, 0x01, 0x02, 0x03}),
         invalid("row 0 at offset 13: operation reaches x = 5, past the width 4")},
        {"width is tested before the opcode", bad_row(4, {0x04, 0x00, 0x07, 0x09}),
         invalid("row 0 at offset 13: operation reaches x = 10, past the width 4")},
        {"any run is past width 0", bad_row(0, {0x04, 0x00, 0x03, 0x00}),
         invalid("row 0 at offset 13: operation reaches x = 1, past the width 0")},
        {"opcode 5", bad_row(4, {0x04, 0x00, 0x05, 0x00}), invalid("row 0 at offset 13: unknown opcode 5")},
        {"opcode 0", bad_row(4, {0x04, 0x00, 0x00, 0x00}), invalid("row 0 at offset 13: unknown opcode 0")},
        {"opcode 255", bad_row(4, {0x04, 0x00, 0xFF, 0x00}), invalid("row 0 at offset 13: unknown opcode 255")},
        {"a lone opcode", bad_row(4, {0x05, 0x00, 0x03, 0x00, 0x01}),
         invalid("row 0 at offset 13: operation without a count")},
        {"fill without its colour", bad_row(4, {0x04, 0x00, 0x02, 0x00}),
         invalid("row 0 at offset 13: run without a colour")},
        {"literal cut short", bad_row(4, {0x06, 0x00, 0x01, 0x02, 0x07, 0x07}),
         invalid("row 0 at offset 13: literal run cut short")},
        {"transparent literal cut short", bad_row(4, {0x04, 0x00, 0x04, 0x00}),
         invalid("row 0 at offset 13: literal run cut short")},
        {"the failing row is named with its own offset", entry(2, 2, 0, {0x02, 0x00, 0x04, 0x00, 0x06, 0x00}),
         invalid("row 1 at offset 15: unknown opcode 6")},
        {"four bytes after the last row", entry(1, 1, 0, {0x02, 0x00, 0, 0, 0, 0}), invalid("4 bytes after the last row")},
        {"a row too many", entry(1, 1, 0, {0x02, 0x00, 0x04, 0x00, 0x03, 0x00}), invalid("4 bytes after the last row")},
    };
    for (const auto& c : cases) {
        auto s = Sprite::parse(c.bytes);
        ASSERT_FALSE(s.has_value()) << c.name;
        EXPECT_EQ(s.error(), c.error) << c.name << ": " << s.error().message();
    }
}

TEST(SpriteWriter, EncodedSpritesDecodeToThemselves) {
    // Sprites drawn as text: '.' transparent (colour 0), 'h' a hole holding the
    // transparent index 104, anything else an opaque pixel of its own code.
    auto art = [](std::vector<std::string> rows, std::uint8_t transparent_index = 'h') {
        Sprite s;
        // The width comes from the first row, so the rows must be equally long, or pixels and mask
        // would not match width × height.
        s.width = static_cast<std::uint16_t>(rows.empty() ? 0 : rows[0].size());
        s.height = static_cast<std::uint16_t>(rows.size());
        s.x_offset = -7;
        s.y_offset = 300;
        s.transparent_index = transparent_index;
        for (const auto& row : rows) {
            for (char ch : row) {
                const bool clear = ch == '.';
                s.pixels.push_back(clear ? 0 : static_cast<std::uint8_t>(ch));
                // 'h' is a hole only while the transparent index is 'h' itself. With another
                // index, as in the case that passes 0, it is an ordinary opaque pixel.
                s.mask.push_back(clear || (ch == 'h' && transparent_index == 'h') ? 0 : 1);
            }
        }
        return s;
    };
    // Rows of 300 and 520 pixels are there because a run holds at most 256, so the encoder has to
    // split them: 520 equal pixels take at least three runs, such as 256 + 256 + 8.
    const Sprite cases[] = {
        art({}),
        art({"....", "...."}),
        art({"abcd", "aaaa", "..a."}),
        art({"ahbh", "hhhh", ".h.h"}),
        // Opaque pixels of the transparent colour next to holes.
        art({"hh", "hh"}, 0),
        art({"ab.h..hc"}),
        art({std::string(300, 'z'), std::string(299, '.') + "y", std::string(260, 'h') + std::string(40, 'q')}),
        art({std::string(520, 'z') + "abcabc" + std::string(3, 'k')}),
        vale_test::sample_sprite(1, 1),
        vale_test::sample_sprite(80, 60),
        vale_test::sample_sprite(331, 7),
    };
    for (const auto& sprite : cases) {
        const auto bytes = vale_test::encode_sprite(sprite);
        // The direct writer and the run lists write the same bytes.
        EXPECT_EQ(bytes, vale_test::write_sprite(vale_test::encode_layout(sprite))) << sprite.width << "x" << sprite.height;
        auto back = Sprite::parse(bytes);
        ASSERT_TRUE(back.has_value()) << sprite.width << "x" << sprite.height << ": " << back.error().message();
        EXPECT_EQ(*back, sprite) << sprite.width << "x" << sprite.height;
    }
    // A transparent pixel next to opaque ones of the transparent colour needs two runs.
    Sprite mixed = art({"h"});
    // The height of 1 and the transparent index stay as art set them. The first 'h' is opaque and
    // the second a hole; opcode 4 would make both holes and opcode 1 neither, so no single run can
    // hold the two.
    mixed.width = 3;
    mixed.pixels = {'h', 'h', 'a'};
    mixed.mask = {1, 0, 1};
    auto back = Sprite::parse(vale_test::encode_sprite(mixed));
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, mixed);
}

TEST(SpriteWriter, ChoosesRunsByContent) {
    using vale_test::SpriteRun;
    Sprite s;
    s.width = 16;
    s.height = 1;
    s.transparent_index = 9;
    // Three equal pixels become a fill, while the pair 6 6 stays inside a literal. The run 1 2 9 5
    // contains a hole and needs the transparent literal, which must end before the opaque 9 or it
    // would turn that into a hole too. The last two pixels are uncovered and get no run.
    s.pixels = {0, 0, 4, 4, 4, 1, 2, 9, 5, 9, 6, 6, 0, 7, 0, 0};
    // An uncovered pixel of colour 9 is written as a hole and one of colour 0 as a skip, because a
    // skip decodes to colour 0.
    s.mask = {0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 0, 0};
    EXPECT_EQ(vale_test::encode_row(s, 0),
              (vale_test::SpriteRow{SpriteRun::skip(2), SpriteRun::fill(3, 4), SpriteRun::literal_transparent({1, 2, 9, 5}),
                                    SpriteRun::literal({9, 6, 6}), SpriteRun::skip(1), SpriteRun::literal({7})}));

    // The round trip above uses the same 80 × 60 sample, so this also shows that it passes through
    // all four operations.
    std::set<vale_test::RunOp> ops;
    for (const auto& row : vale_test::encode_layout(vale_test::sample_sprite(80, 60)).rows) {
        for (const auto& run : row) ops.insert(run.op);
    }
    EXPECT_EQ(ops.size(), 4u) << "the sample sprite should exercise every operation";
}

TEST(SpriteWriter, WritesRowsAndHeaderAsStored) {
    using vale_test::SpriteRun;
    const vale_test::SpriteLayout layout{
        2, 3, -3, -6, 9,
        {{SpriteRun::literal({1, 2})}, {SpriteRun::skip(1), SpriteRun::fill(1, 3)}, {SpriteRun::literal_transparent({9})}},
        1};
    // The size is 9 + 6 + 7 + 5 + 1 = 28 = 0x1C, so the one trailing byte requested by the layout
    // is included. Counts are stored one too low, which makes skip(1) 03 00, and −3 is stored in
    // two's complement as FD FF.
    EXPECT_EQ(vale_test::write_sprite(layout), (Bytes{
                                                   0x1C, 0, 0, 0, 2, 0, 3, 0, 0xFD, 0xFF, 0xFA, 0xFF, 9,  //
                                                   6, 0, 1, 1, 1, 2,                                       //
                                                   7, 0, 3, 0, 2, 0, 3,                                    //
                                                   5, 0, 4, 0, 9,                                          //
                                                   0,                                                      //
                                               }));
}
