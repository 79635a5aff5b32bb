/*
 * Builds fonts from solid rectangles, so that a pixel test can work out by hand where ink falls.
 * Both font sets are built on first use and then shared by reference for the rest of the process.
 */
#include "common/synthetic_font.hpp"

namespace vale_test_ui {

using vale_game::ui8::BitmapFont;
using vale_game::ui8::BitmapFonts;
using vale_game::ui8::Glyph;

namespace {

// `top` counts up from the baseline: "g", 7 high with top 5, ends 2 pixels below it, which is the
// font's descent.
Glyph block(std::int32_t width, std::int32_t height, std::int32_t left, std::int32_t top, std::int32_t advance) {
    return {std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 1), left, top, width, height, advance};
}

}  // namespace

BitmapFont synthetic_font() {
    BitmapFont font;
    font.ascent = 8;
    font.descent = 2;
    const auto fill = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c) font.glyphs[c] = block(4, 7, 0, 7, 5);
    };
    fill(0x21, 0x7E);
    fill(0xA0, 0xFF);
    font.glyphs[U' '] = Glyph{{}, 0, 0, 0, 0, 3};
    // This and the lines after it replace blocks that the fills put there, so they must follow
    // them.
    font.glyphs[U'?'] = block(4, 8, 0, 8, 6);
    font.glyphs[U'i'] = block(1, 7, 0, 7, 2);
    font.glyphs[U'g'] = block(4, 7, 0, 5, 5);
    font.glyphs[U'j'] = block(4, 7, -1, 7, 5);
    font.glyphs[U'q'].reset();
    return font;
}

const BitmapFonts& synthetic_fonts() {
    static const BitmapFonts fonts = [] {
        BitmapFonts f;
        for (const std::uint8_t id : {0, 1, 3, 6}) f.insert(id, synthetic_font());
        return f;
    }();
    return fonts;
}

}  // namespace vale_test_ui

namespace vale_test_ui {
const vale_game::ui8::BitmapFonts& real_fonts() {
    static const vale_game::ui8::BitmapFonts fonts = vale_game::ui8::build_bitmap_fonts();
    return fonts;
}
}  // namespace vale_test_ui
