#pragma once
// A tiny bitmap font made in code for pixel tests of the 8-bit interface, so
// that they do not move with the rasteriser: ascent 8, descent 2.
//   - " ": advance 3, no ink;
//   - "?": a 4 × 8 block standing on the baseline, advance 6;
//   - "i": a 1 × 7 stroke, advance 2;
//   - "g": a 4 × 7 block reaching 2 pixels below the baseline, advance 5;
//   - "j": a 4 × 7 block starting one pixel left of the pen, advance 5;
//   - every other character from "!" to "~" and U+00A0 to U+00FF but "q":
//     a 4 × 7 block standing on the baseline, advance 5.
// "q" is missing, so it is drawn and measured as "?".

#include "vale_game/ui8/fonts.hpp"

namespace vale_test_ui {

vale_game::ui8::BitmapFont synthetic_font();
// The synthetic font under every id the widgets use by name (0, 1, 3 and 6).
const vale_game::ui8::BitmapFonts& synthetic_fonts();

}  // namespace vale_test_ui

namespace vale_test_ui {
// The fonts the program builds from its carried faces, built once per test
// process.
const vale_game::ui8::BitmapFonts& real_fonts();
}  // namespace vale_test_ui
