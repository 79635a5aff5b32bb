/*
 * Draws the interface's lettering, boxes and textures as palette indexes on a Canvas. Captions go
 * from the button functions to text_in(), which splits and centres the lines, then to text(),
 * which looks up each letter and paints its dots as squares. Boxes are built from overlapping
 * rectangles, so their painting order matters. The textures take their variation from noise(),
 * which depends only on position and salt, so the same arguments give the same picture on every
 * run. Nothing is remembered between calls.
 */
#include "ui_kit.hpp"

#include <algorithm>

namespace vale_test::sample_game::ui {

namespace {

// One letter as seven rows of five characters, where '#' is a painted dot. text() reads all 7 by 5
// cells without checking, so an entry with a missing row or a short string would be read out of
// bounds.
struct Glyph {
    char c;
    const char* rows[7];
};

// Letters are stored in upper case only, as glyph() folds its argument before searching. A space
// has no entry and needs none, since text() still advances for it. An entry for '|' would never be
// drawn, because text() takes it as a line break first.
constexpr Glyph GLYPHS[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".####", "#....", "#....", "#..##", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
};

const Glyph* glyph(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : GLYPHS)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

int text_width(std::string_view line, int scale) {
    // Each letter takes five dots plus a gap of one, and the last gap is taken off: three letters
    // at scale 2 give 3 * 6 * 2 - 2 = 34. Without the empty case the result would be -scale. A '|'
    // would count as a letter, so split lines first.
    return line.empty() ? 0 : static_cast<int>(line.size()) * 6 * scale - scale;
}

void text(Canvas& c, std::string_view s, int x, int y, int scale, std::uint8_t ink) {
    int pen = x;
    for (char ch : s) {
        if (ch == '|') {
            pen = x;
            // Seven rows of dots and two of spacing; text_in() relies on the same 9.
            y += 9 * scale;
            continue;
        }
        if (const Glyph* g = glyph(ch))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row][col] == '#') c.rect(pen + col * scale, y + row * scale, scale, scale, ink);
        // The pen moves on even when no glyph was found, so an unknown character leaves a blank
        // cell and the width still agrees with text_width().
        pen += 6 * scale;
    }
}

void text_in(Canvas& c, std::string_view s, int x, int y, int w, int h, int scale, std::uint8_t ink,
             std::uint8_t shadow) {
    const int lines = static_cast<int>(std::count(s.begin(), s.end(), '|')) + 1;
    // The spacing below the last line is not counted: two lines at scale 1 are 2 * 9 - 2 = 16
    // high, so a box of height 30 starts them 7 pixels down. Text larger than the box is not
    // clipped here and spills over its sides.
    int top = y + (h - (lines * 9 - 2) * scale) / 2;
    for (;;) {
        const std::size_t bar = s.find('|');
        const std::string_view line = s.substr(0, bar);
        const int left = x + (w - text_width(line, scale)) / 2;
        // The shadow goes first so that the letters lie on top of it.
        if (shadow != ink) text(c, line, left + scale, top + scale, scale, shadow);
        text(c, line, left, top, scale, ink);
        // This exit must come before remove_prefix(): npos + 1 wraps to 0, which would remove
        // nothing and repeat the last line forever.
        if (bar == std::string_view::npos) break;
        s.remove_prefix(bar + 1);
        top += 9 * scale;
    }
}

void raised(Canvas& c, int x, int y, int w, int h, std::uint8_t face, std::uint8_t light, std::uint8_t dark, int edge) {
    // Each rectangle covers part of the one before, leaving the edges visible. With w = h = 10 and
    // edge = 2, light fills 0 to 7, face fills 2 to 7, and dark remains at 8 and 9, including the
    // upper right and lower left corners.
    c.rect(x, y, w, h, dark);
    c.rect(x, y, w - edge, h - edge, light);
    c.rect(x + edge, y + edge, w - 2 * edge, h - 2 * edge, face);
}

void sunken(Canvas& c, int x, int y, int w, int h, std::uint8_t face, std::uint8_t light, std::uint8_t dark, int edge) {
    raised(c, x, y, w, h, face, dark, light, edge);
}

void outline(Canvas& c, int x, int y, int w, int h, std::uint8_t ink) {
    c.rect(x, y, w, 1, ink);
    c.rect(x, y + h - 1, w, 1, ink);
    c.rect(x, y, 1, h, ink);
    c.rect(x + w - 1, y, 1, h, ink);
}

void button(Canvas& c, int x, int y, int w, int h, std::string_view caption, int scale) {
    outline(c, x, y, w, h, DARK);
    raised(c, x + 1, y + 1, w - 2, h - 2, FACE, LIGHT, SHADOW);
    // Passing the same colour for ink and shadow switches the shadow off in text_in().
    if (!caption.empty()) text_in(c, caption, x, y, w, h, scale, DARK, DARK);
}

void lit_button(Canvas& c, int x, int y, int w, int h, std::string_view caption, int scale) {
    outline(c, x, y, w, h, DARK);
    sunken(c, x + 1, y + 1, w - 2, h - 2, colour::FLOWER + 9, SHADOW, LIGHT);
    // The caption sits one pixel further right and down than in button(), so it shifts when the
    // button is chosen.
    if (!caption.empty()) text_in(c, caption, x + 1, y + 1, w, h, scale, HIGHLIGHT, HIGHLIGHT);
}

void wood(Canvas& c, int x, int y, int w, int h, int salt) {
    constexpr int PLANK = 12, STRETCH = 9;
    for (int row = 0; row < h; ++row) {
        // The salt moves the joints as well as seeding the noise: with salt 3, row 0 is already 3
        // rows into a plank and the first full joint falls on row 9.
        const int plank = (row + salt) / PLANK, in = (row + salt) % PLANK;
        if (in <= 1) {
            // The joint between planks and the lit edge below it.
            c.rect(x, y + row, w, 1, static_cast<std::uint8_t>(colour::BROWN + (in == 0 ? 1 : 6)));
            continue;
        }
        // Stretches of one tone, with a few darker and lighter streaks of grain.
        for (int col = 0; col < w; col += STRETCH) {
            // The noise is keyed on the plank, not the row, so a stretch keeps one tone, 3 to 5,
            // through the plank's height.
            const int tone = 4 + (noise(col / STRETCH, plank, salt) % 3) - 1;
            c.rect(x + col, y + row, std::min(STRETCH, w - col), 1, static_cast<std::uint8_t>(colour::BROWN + tone));
        }
        for (int k = noise(row, plank, salt) % 7; k < w; k += 7 + noise(k, row, salt) % 11) {
            const int len = 2 + noise(k, row, salt + 1) % 4;
            c.rect(x + k, y + row, std::min(len, w - k), 1, static_cast<std::uint8_t>(colour::BROWN + (k % 3 == 0 ? 6 : 3)));
        }
        // A butt joint now and then.
        for (int col = (97 - (plank * 37) % 97) % 97; col < w; col += 97) c.set(x + col, y + row, colour::BROWN + 2);
    }
}

void parchment(Canvas& c, int x, int y, int w, int h, int salt) {
    c.rect(x, y, w, h, colour::SAND + 6);
    // Faint fibres and a few specks, sparse so that large sheets stay cheap.
    for (int row = 0; row < h; ++row)
        for (int col = noise(row, 0, salt) % 13; col < w; col += 9 + noise(col, row, salt) % 17) {
            // About half the marks are three-pixel light fibres, and the rest are single darker
            // specks. The shifted salt keeps this choice apart from the noise that sets the
            // spacing.
            const int n = noise(col, row, salt + 1);
            const int len = n < 500 ? 3 : 1;
            c.rect(x + col, y + row, std::min(len, w - col), 1,
                   static_cast<std::uint8_t>(colour::SAND + (n < 500 ? 7 : n < 900 ? 5 : 4)));
        }
}

void vertical_ramp(Canvas& c, int x, int y, int w, int h, std::uint8_t first, int steps) {
    for (int row = 0; row < h; ++row) {
        // Ordered dithering between neighbouring steps keeps the bands soft.
        const int at = row * (steps - 1) * 4 / std::max(h - 1, 1);
        if (at % 4 == 0) {
            c.rect(x, y + row, w, 1, static_cast<std::uint8_t>(first + std::min(at / 4, steps - 1)));
            continue;
        }
        for (int col = 0; col < w; ++col) {
            // The remainder says how many of every four columns take the next step: at = 5 gives
            // step 1, with one column in four at step 2. The row * 2 term shifts the pattern by
            // two columns on alternate rows.
            const int step = at / 4 + ((at % 4) > ((col + row * 2) % 4) ? 1 : 0);
            c.set(x + col, y + row, static_cast<std::uint8_t>(first + std::min(step, steps - 1)));
        }
    }
}

void arrow(Canvas& c, int cx, int cy, int r, int direction, std::uint8_t ink) {
    for (int a = -r; a <= r; ++a) {
        // a runs along the arrow from its point; the head widens behind the point.
        const int half = (a + r) / 2;
        for (int b = -half; b <= half; ++b) {
            switch (direction) {
                case 0: c.set(cx + a, cy + b, ink); break;
                case 1: c.set(cx + b, cy + a, ink); break;
                case 2: c.set(cx - a, cy + b, ink); break;
                default: c.set(cx + b, cy - a, ink); break;
            }
        }
    }
}

}  // namespace vale_test::sample_game::ui
