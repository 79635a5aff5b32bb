#pragma once
// The painting kit of the interface pictures: a 5 × 7 block font for the words a
// picture carries itself (button captions, tab names), raised and sunken boxes,
// wood and parchment, and a fixed per-pixel noise for textures. Everything paints
// palette indexes on a Canvas.

#include <cstdint>
#include <string_view>

#include "canvas.hpp"
#include "parts.hpp"

namespace vale_test::sample_game::ui {

// The fixed interface entries of the palette.
inline constexpr std::uint8_t DARK = 0, LIGHT = 255, FACE = 7, SHADOW = 248, TITLE = 4, HIGHLIGHT = 41, FRAME = 71;

// A fixed pseudo-random value 0..999 per position, the same on every run.
inline int noise(int x, int y, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h % 1000);
}

// Width in pixels of one line of block letters at `scale` pixels a dot.
int text_width(std::string_view line, int scale);
// Block letters (upper case; lower case is drawn as upper case) with their top
// left at (x, y). "|" breaks the line.
void text(Canvas& c, std::string_view s, int x, int y, int scale, std::uint8_t ink);
// Each line centred in the box, the lines together centred vertically; with a
// shadow one dot to the lower right when `shadow` is not `ink`.
void text_in(Canvas& c, std::string_view s, int x, int y, int w, int h, int scale, std::uint8_t ink,
             std::uint8_t shadow);

// A raised box: light upper and left edges, dark lower and right ones.
void raised(Canvas& c, int x, int y, int w, int h, std::uint8_t face, std::uint8_t light, std::uint8_t dark,
            int edge = 2);
// A sunken box: the edges the other way round.
void sunken(Canvas& c, int x, int y, int w, int h, std::uint8_t face, std::uint8_t light, std::uint8_t dark,
            int edge = 2);
// The one-pixel outline of a box.
void outline(Canvas& c, int x, int y, int w, int h, std::uint8_t ink);
// A grey raised button with a dark rim and its caption in block letters.
void button(Canvas& c, int x, int y, int w, int h, std::string_view caption, int scale = 1);
// A button with the caption lit, as it shows while chosen.
void lit_button(Canvas& c, int x, int y, int w, int h, std::string_view caption, int scale = 1);
// Planks of wood running across, in the brown ramp.
void wood(Canvas& c, int x, int y, int w, int h, int salt);
// Parchment: light sand with faint fibres.
void parchment(Canvas& c, int x, int y, int w, int h, int salt);
// Rows blending from one entry of a ramp to another, top to bottom.
void vertical_ramp(Canvas& c, int x, int y, int w, int h, std::uint8_t first, int steps);
// Arrow heads pointing left (0), up (1), right (2) or down (3), filled, centred
// on (cx, cy) with half-size r.
void arrow(Canvas& c, int cx, int cy, int r, int direction, std::uint8_t ink);

}  // namespace vale_test::sample_game::ui
