// The interface fonts as the program carries them: exact metrics and advances,
// and masks checked only loosely, since glyph shapes move with FreeType
// versions.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "common/synthetic_font.hpp"
#include "vale_game/ui8/fonts.hpp"
#include "vale_game/ui8/text.hpp"

using namespace vale_game::ui8;

namespace {

using vale_test_ui::real_fonts;

// The characters the fonts hold, in this order.
std::vector<char32_t> held_characters() {
    // Gives 95 characters from the first range and 96 from the second, 191 in all. The order
    // matters, because the advance rows below are matched to it by position alone.
    std::vector<char32_t> out;
    for (char32_t c = 0x20; c <= 0x7E; ++c) out.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) out.push_back(c);
    return out;
}

// Advances of U+0020..U+007E then U+00A0..U+00FF: round(hmtx advance × size /
// 2048) in 32-bit floats, read from the font files by an independent parser.
struct AdvanceRow {
    // Face and size together are the key by which a font finds its row; the row does not name a
    // font id.
    FontFace face;
    std::uint32_t size;
    const char* advances;
};
// For instance, an advance of 569 units gives 3.33 at size 12 and 3.61 at size 13, which round to
// 3 and 4, the first entries of those two rows. Ten rows serve twelve fonts because fonts of the
// same face and size share one. A font given a new size needs a row here, or the lookup in the
// advance test fails.
const AdvanceRow ADVANCES[] = {
    {FontFace::Regular, 11, "3 3 4 6 6 10 7 2 4 4 4 6 3 4 3 3 6 6 6 6 6 6 6 6 6 6 3 3 6 6 6 6 11 7 7 8 8 7 7 9 8 3 6 7 6 9 8 9 7 9 8 7 7 8 7 10 7 7 7 3 3 3 5 6 4 6 6 6 6 6 3 6 6 2 2 6 2 9 6 6 6 6 4 6 3 6 6 8 6 6 6 4 3 4 6 3 4 6 6 6 6 3 6 4 8 4 6 6 4 8 6 4 6 4 4 4 6 6 4 4 4 4 6 9 9 9 7 7 7 7 7 7 7 11 8 7 7 7 7 3 3 3 3 8 8 9 9 9 9 9 6 9 8 8 8 8 7 7 7 6 6 6 6 6 6 10 6 6 6 6 6 3 3 3 3 6 6 6 6 6 6 6 6 7 6 6 6 6 6 6 6"},
    {FontFace::Regular, 12, "3 3 4 7 7 11 8 2 4 4 5 7 3 4 3 3 7 7 7 7 7 7 7 7 7 7 3 3 7 7 7 7 12 8 8 9 9 8 7 9 9 3 6 8 7 10 9 9 8 9 9 8 7 9 8 11 8 8 7 3 3 3 6 7 4 7 7 6 7 7 3 7 7 3 3 6 3 10 7 7 7 7 4 6 3 7 6 9 6 6 6 4 3 4 7 3 4 7 7 7 7 3 7 4 9 4 7 7 4 9 7 5 7 4 4 4 7 6 4 4 4 4 7 10 10 10 7 8 8 8 8 8 8 12 9 8 8 8 8 3 3 3 3 9 9 9 9 9 9 9 7 9 9 9 9 9 8 8 7 7 7 7 7 7 7 11 6 7 7 7 7 3 3 3 3 7 7 7 7 7 7 7 7 7 7 7 7 7 6 7 6"},
    {FontFace::Regular, 13, "4 4 5 7 7 12 9 2 4 4 5 8 4 4 4 4 7 7 7 7 7 7 7 7 7 7 4 4 8 8 8 7 13 9 9 9 9 9 8 10 9 4 7 9 7 11 9 10 9 10 9 9 8 9 9 12 9 9 8 4 4 4 6 7 4 7 7 7 7 7 4 7 7 3 3 7 3 11 7 7 7 7 4 7 4 7 7 9 7 7 7 4 3 4 8 4 4 7 7 7 7 3 7 4 10 5 7 8 4 10 7 5 7 4 4 4 7 7 4 4 4 5 7 11 11 11 8 9 9 9 9 9 9 13 9 9 9 9 9 4 4 4 4 9 9 10 10 10 10 10 8 10 9 9 9 9 9 9 8 7 7 7 7 7 7 12 7 7 7 7 7 4 4 4 4 7 7 7 7 7 7 7 7 8 7 7 7 7 7 7 7"},
    {FontFace::Regular, 16, "4 4 6 9 9 14 11 3 5 5 6 9 4 5 4 4 9 9 9 9 9 9 9 9 9 9 4 4 9 9 9 9 16 11 11 12 12 11 10 12 12 4 8 11 9 13 12 12 11 12 12 11 10 12 11 15 11 11 10 4 4 4 8 9 5 9 9 8 9 9 4 9 9 4 4 8 4 13 9 9 9 9 5 8 4 9 8 12 8 8 8 5 4 5 9 4 5 9 9 9 9 4 9 5 12 6 9 9 5 12 9 6 9 5 5 5 9 9 5 5 5 6 9 13 13 13 10 11 11 11 11 11 11 16 12 11 11 11 11 4 4 4 4 12 12 12 12 12 12 12 9 12 12 12 12 12 11 11 10 9 9 9 9 9 9 14 8 9 9 9 9 4 4 4 4 9 9 9 9 9 9 9 9 10 9 9 9 9 8 9 8"},
    {FontFace::Regular, 24, "7 7 9 13 13 21 16 5 8 8 9 14 7 8 7 7 13 13 13 13 13 13 13 13 13 13 7 7 14 14 14 13 24 16 16 17 17 16 15 19 17 7 12 16 13 20 17 19 16 19 17 16 15 17 16 23 16 16 15 7 7 7 11 13 8 13 13 12 13 13 7 13 13 5 5 12 5 20 13 13 13 13 8 12 7 13 12 17 12 12 12 8 6 8 14 7 8 13 13 13 13 6 13 8 18 9 13 14 8 18 13 10 13 8 8 8 14 13 8 8 8 9 13 20 20 20 15 16 16 16 16 16 16 24 17 16 16 16 16 7 7 7 7 17 17 19 19 19 19 19 14 19 17 17 17 17 16 16 15 13 13 13 13 13 13 21 12 13 13 13 13 7 7 7 7 13 13 13 13 13 13 13 13 15 13 13 13 13 12 13 12"},
    {FontFace::Bold, 12, "3 4 6 7 7 11 9 3 4 4 5 7 3 4 3 3 7 7 7 7 7 7 7 7 7 7 4 4 7 7 7 7 12 9 9 9 9 8 7 9 9 3 7 9 7 10 9 9 8 9 9 8 7 9 8 11 8 8 7 4 3 4 7 7 4 7 7 7 7 7 4 7 7 3 3 7 3 11 7 7 7 7 5 7 4 7 7 9 7 7 6 5 3 5 7 3 4 7 7 7 7 3 7 4 9 4 7 7 4 9 7 5 7 4 4 4 7 7 4 4 4 4 7 10 10 10 7 9 9 9 9 9 9 12 9 8 8 8 8 3 3 3 3 9 9 9 9 9 9 9 7 9 9 9 9 9 8 8 7 7 7 7 7 7 7 11 7 7 7 7 7 3 3 3 3 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7"},
    {FontFace::Bold, 14, "4 5 7 8 8 12 10 3 5 5 5 8 4 5 4 4 8 8 8 8 8 8 8 8 8 8 5 5 8 8 8 9 14 10 10 10 10 9 9 11 10 4 8 10 9 12 10 11 9 11 10 9 9 10 9 13 9 9 9 5 4 5 8 8 5 8 9 8 9 8 5 9 9 4 4 8 4 12 9 9 9 9 5 8 5 9 8 11 8 8 7 5 4 5 8 4 5 8 8 8 8 4 8 5 10 5 8 8 5 10 8 6 8 5 5 5 8 8 5 5 5 5 8 12 12 12 9 10 10 10 10 10 10 14 10 9 9 9 9 4 4 4 4 10 10 11 11 11 11 11 8 11 10 10 10 10 9 9 9 8 8 8 8 8 8 12 8 8 8 8 8 4 4 4 4 9 9 9 9 9 9 9 8 9 9 9 9 9 8 9 8"},
    {FontFace::Bold, 16, "4 5 8 9 9 14 12 4 5 5 6 9 4 5 4 4 9 9 9 9 9 9 9 9 9 9 5 5 9 9 9 10 16 12 12 12 12 11 10 12 12 4 9 12 10 13 12 12 11 12 12 11 10 12 11 15 11 11 10 5 4 5 9 9 5 9 10 9 10 9 5 10 10 4 4 9 4 14 10 10 10 10 6 9 5 10 9 12 9 9 8 6 4 6 9 4 5 9 9 9 9 4 9 5 12 6 9 9 5 12 9 6 9 5 5 5 9 9 5 5 5 6 9 13 13 13 10 12 12 12 12 12 12 16 12 11 11 11 11 4 4 4 4 12 12 12 12 12 12 12 9 12 12 12 12 12 11 11 10 9 9 9 9 9 9 14 9 9 9 9 9 4 4 4 4 10 10 10 10 10 10 10 9 10 10 10 10 10 9 10 9"},
    {FontFace::Bold, 22, "6 7 10 12 12 20 16 5 7 7 9 13 6 7 6 6 12 12 12 12 12 12 12 12 12 12 7 7 13 13 13 13 21 16 16 16 16 15 13 17 16 6 12 16 13 18 16 17 15 17 16 15 13 16 15 21 15 15 13 7 6 7 13 12 7 12 13 12 13 12 7 13 13 6 6 12 6 20 13 13 13 13 9 12 7 13 12 17 12 12 11 9 6 9 13 6 7 12 12 12 12 6 12 7 16 8 12 13 7 16 12 9 12 7 7 7 13 12 7 7 7 8 12 18 18 18 13 16 16 16 16 16 16 22 16 15 15 15 15 6 6 6 6 16 16 17 17 17 17 17 13 17 16 16 16 16 15 15 13 12 12 12 12 12 12 20 12 12 12 12 12 6 6 6 6 13 13 13 13 13 13 13 12 13 13 13 13 13 12 13 12"},
    {FontFace::Bold, 24, "7 8 11 13 13 21 17 6 8 8 9 14 7 8 7 7 13 13 13 13 13 13 13 13 13 13 8 8 14 14 14 15 23 17 17 17 17 16 15 19 17 7 13 17 15 20 17 19 16 19 17 16 15 17 16 23 16 16 15 8 7 8 14 13 8 13 15 13 15 13 8 15 15 7 7 13 7 21 15 15 15 15 9 13 8 15 13 19 13 13 12 9 7 9 14 7 8 13 13 13 13 7 13 8 18 9 13 14 8 18 13 10 13 8 8 8 14 13 8 8 8 9 13 20 20 20 15 17 17 17 17 17 17 24 17 16 16 16 16 7 7 7 7 17 17 19 19 19 19 19 14 19 17 17 17 17 16 16 15 13 13 13 13 13 13 21 13 13 13 13 13 7 7 7 7 15 15 15 15 15 15 15 13 15 15 15 15 15 13 15 13"},
};

// Reads until extraction fails, normally at the end of the string. A stray non-number would stop
// it early, and the size check in the advance test would then report a short row.
std::vector<std::int32_t> parse_row(const char* text) {
    std::istringstream in(text);
    std::vector<std::int32_t> out;
    for (std::int32_t v; in >> v;) out.push_back(v);
    return out;
}

}  // namespace

// The byte counts pin the exact font files built into the program. The advances in the table were
// read from the same files, so replacing a font means checking both.
TEST(BitmapFonts, CarriesLiberationSans215) {
    EXPECT_EQ(LIBERATION_SANS_REGULAR.size(), 410712u);
    EXPECT_EQ(LIBERATION_SANS_BOLD.size(), 414456u);
}

TEST(BitmapFonts, MetricsOfTheTwelveFonts) {
    struct Case { std::int32_t ascent, descent, line_height; };
    // Indexed by font id, so the order is fixed. In each entry the line height is the ascent plus
    // the descent, as in 11 + 3 = 14, with no extra gap between lines.
    const Case cases[12] = {{11, 3, 14}, {11, 3, 14}, {22, 5, 27}, {22, 5, 27}, {15, 3, 18}, {22, 5, 27},
                            {12, 3, 15}, {11, 3, 14}, {15, 3, 18}, {13, 3, 16}, {20, 5, 25}, {10, 2, 12}};
    for (std::uint8_t id = 0; id < 12; ++id) {
        const BitmapFont* font = real_fonts().get(id);
        ASSERT_NE(font, nullptr) << int(id);
        EXPECT_EQ(font->ascent, cases[id].ascent) << int(id);
        EXPECT_EQ(font->descent, cases[id].descent) << int(id);
        EXPECT_EQ(real_fonts().line_height(id), cases[id].line_height) << int(id);
    }
    // 12 is the first id without a font and 255 the largest a std::uint8_t can hold. The lookup
    // answers both without reading past the twelve fonts, and the line height falls back to 0.
    EXPECT_EQ(real_fonts().get(12), nullptr);
    EXPECT_EQ(real_fonts().line_height(12), 0);
    EXPECT_EQ(real_fonts().line_height(255), 0);
}

TEST(BitmapFonts, EveryAdvanceComesFromTheFontUnits) {
    const auto chars = held_characters();
    for (std::uint8_t id = 0; id < 12; ++id) {
        // The expected row is chosen from the same spec the fonts are built from, so a changed
        // size moves the expectation with it instead of comparing against the old one.
        const FontSpec spec = FONT_SPECS[id];
        const AdvanceRow* row = nullptr;
        for (const auto& r : ADVANCES) {
            if (r.face == spec.face && r.size == spec.size) row = &r;
        }
        // Has to stop the test here, because the row is dereferenced on the next line.
        ASSERT_NE(row, nullptr);
        const auto expected = parse_row(row->advances);
        // Checked before the loop, which uses one index for both lists; a row of another length
        // would shift the comparison or run past its end.
        ASSERT_EQ(expected.size(), chars.size());
        const BitmapFont& font = *real_fonts().get(id);
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const Glyph* g = font.find(chars[i]);
            // The id is streamed before std::hex, so it prints in decimal and only the code point
            // in hexadecimal. The cast is needed to print a char32_t as a number.
            ASSERT_NE(g, nullptr) << "font " << int(id) << " U+" << std::hex << std::uint32_t(chars[i]);
            EXPECT_EQ(g->advance, expected[i]) << "font " << int(id) << " U+" << std::hex << std::uint32_t(chars[i]);
        }
    }
}

// Two lookups are told apart here: find answers null for a character the font does not hold, while
// glyph falls back to the question mark. Code that draws or measures text relies on the second, so
// an unknown character still takes up room.
TEST(BitmapFonts, HeldCharactersAndFallback) {
    for (std::uint8_t id = 0; id < 12; ++id) {
        const BitmapFont& font = *real_fonts().get(id);
        const Glyph* space = font.find(U' ');
        ASSERT_NE(space, nullptr);
        // A space has no pixels but still moves the pen, so an empty mask does not mean a missing
        // glyph.
        EXPECT_TRUE(space->mask.empty());
        EXPECT_EQ(space->width, 0);
        EXPECT_GT(space->advance, 0);
        for (char32_t c = 0x7F; c <= 0x9F; ++c) EXPECT_EQ(font.find(c), nullptr) << std::uint32_t(c);
        const Glyph* question = font.find(U'?');
        // 0x80 and 0x9F are the two ends of the C1 control range, 0x100 is the first code past the
        // held characters, and 0x1F600 lies beyond 16 bits.
        for (const char32_t c : {char32_t{0x80}, char32_t{0x9F}, char32_t{0x2019}, char32_t{0x100}, char32_t{0x1F600}}) {
            // Compares pointers: the fallback is the font's own question mark glyph, not a copy of
            // it.
            EXPECT_EQ(font.glyph(c), question);
        }
        // Text measures the same way.
        EXPECT_EQ(text_width(real_fonts(), id, "\u2019"), question->advance);
        // U+0085 is one character but two bytes in UTF-8. The widths agree only if the text is
        // decoded first; counting bytes would add a second question mark.
        EXPECT_EQ(text_width(real_fonts(), id, "a\u0085b"), text_width(real_fonts(), id, "a?b"));
    }
    // The fonts are dereferenced, so this compares their contents and not their addresses. Ids 1
    // and 7 are interchangeable, and so are 3 and 5.
    EXPECT_EQ(*real_fonts().get(1), *real_fonts().get(7));
    EXPECT_EQ(*real_fonts().get(3), *real_fonts().get(5));
}

TEST(BitmapFonts, MasksAreOneBitAndPlausible) {
    for (std::uint8_t id = 0; id < 12; ++id) {
        const BitmapFont& font = *real_fonts().get(id);
        for (const char32_t c : held_characters()) {
            const Glyph& g = *font.find(c);
            ASSERT_GE(g.width, 0);
            ASSERT_GE(g.height, 0);
            // The mask holds one byte for each pixel, row after row from the top, with no padding
            // at the end of a row.
            ASSERT_EQ(g.mask.size(), static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
            for (const auto v : g.mask) ASSERT_LE(v, 1);
            // Ink stays within the line box, give or take hinting.
            if (g.height > 0) {
                // top is the height of the ink's upper edge above the baseline, so height - top is
                // what hangs below it: a glyph 10 high with top 8 reaches 2 pixels under the line.
                // The margins of 2 and 3 pixels leave room for hinting differences.
                EXPECT_LE(g.top, font.ascent + 2) << int(id) << " " << std::uint32_t(c);
                EXPECT_LE(g.height - g.top, font.descent + 2) << int(id) << " " << std::uint32_t(c);
                EXPECT_LE(g.width, g.advance + 3) << int(id) << " " << std::uint32_t(c);
            }
        }
        // A capital H: about the height of a capital, two stems in its top row.
        const Glyph& h = *font.find(U'H');
        const std::int32_t ink = static_cast<std::int32_t>(std::count(h.mask.begin(), h.mask.end(), 1));
        // Two stems at least one pixel wide already fill 2 × height pixels, and the crossbar has
        // to add more.
        EXPECT_GT(ink, 2 * h.height);
        // Integer arithmetic: an ascent of 11 gives 33 / 4 = 8, so a top from 5 to 11 passes.
        EXPECT_NEAR(h.top, font.ascent * 3 / 4, 3);
        std::int32_t runs = 0;
        // Counts the starts of runs in the top row: a set pixel whose left neighbour is clear. A
        // row 1100011 gives 2. The test for c == 0 comes first, so the index c - 1 is not used at
        // the left edge.
        for (std::int32_t c = 0; c < h.width; ++c) runs += h.mask[static_cast<std::size_t>(c)] && (c == 0 || !h.mask[static_cast<std::size_t>(c - 1)]);
        EXPECT_EQ(runs, 2) << int(id);
    }
}

TEST(BitmapFonts, DataThatIsNotAFontGivesEmptyFonts) {
    const std::vector<std::uint8_t> junk(100, 0x42);
    // Only the regular face gets bad data, which shows that one face failing to load does not take
    // the other with it.
    const BitmapFonts fonts = build_bitmap_fonts(junk, LIBERATION_SANS_BOLD);
    // Regular fonts are empty; bold ones are built.
    for (std::uint8_t id = 0; id < 12; ++id) {
        const BitmapFont* font = fonts.get(id);
        // A font that could not be built is still present, only empty, so callers get a pointer
        // and not null for an id below 12.
        ASSERT_NE(font, nullptr);
        if (FONT_SPECS[id].face == FontFace::Regular) {
            EXPECT_EQ(font->line_height(), 0);
            // Even glyph answers null here, because an empty font has no question mark to fall
            // back on. Anything calling it must handle that, as text_width does by giving 0.
            EXPECT_EQ(font->glyph(U'A'), nullptr);
            EXPECT_EQ(text_width(fonts, id, "Hello"), 0);
        } else {
            EXPECT_GT(font->line_height(), 0);
        }
    }
    // Empty data for both faces is accepted as well and leaves a line height of 0.
    const BitmapFonts none = build_bitmap_fonts({}, {});
    EXPECT_EQ(none.line_height(6), 0);
}
