// VERDALE.EXE: a small executable whose only content of interest is the park
// tools' cursors: the net, the bulldozer, the microphone and one placing
// cursor per card category.

#include "parts.hpp"
#include "vale_test/pe_writer.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_test::sample_game {

namespace {

// Draws ten 32 by 32 colour cursors in code and packs them into the bytes of an executable. Each
// drawing function fills a CursorPicture with rectangles, discs or the arrow, later shapes
// covering earlier ones, and hands the finished cursor out with take(). executable() gives every
// picture a group id and an image id and passes the list to write_cursor_exe.
constexpr int SIDE = 32;

struct Rgba {
    std::uint8_t r, g, b;
};

class CursorPicture {
public:
    explicit CursorPicture(std::uint16_t hot_x, std::uint16_t hot_y) {
        cursor_.width = SIDE;
        cursor_.height = SIDE;
        cursor_.hotspot_x = hot_x;
        cursor_.hotspot_y = hot_y;
        // Four bytes a pixel, row by row. The zero fill leaves alpha at 0, so whatever is never
        // painted stays transparent; set() writes alpha 255.
        cursor_.rgba.assign(SIDE * SIDE * 4, 0);
    }
    void set(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= SIDE || y >= SIDE) return;
        auto at = static_cast<std::size_t>((y * SIDE + x) * 4);
        cursor_.rgba[at] = c.r;
        cursor_.rgba[at + 1] = c.g;
        cursor_.rgba[at + 2] = c.b;
        cursor_.rgba[at + 3] = 255;
    }
    void rect(int x0, int y0, int w, int h, Rgba c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) set(x, y, c);
    }
    void disc(int cx, int cy, int r, Rgba c, bool ring = false) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                // Squared distances avoid a root. With r = 10 a ring keeps d2 from 64 to 100, a
                // band about two pixels wide, while a full disc keeps everything up to 100.
                int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= r * r && (!ring || d2 >= (r - 2) * (r - 2))) set(x, y, c);
            }
    }
    // The usual pointer: a white arrow with a black outline, tip at (0, 0).
    void arrow() {
        // Row y runs from x = 0 to y rounded down to even while y < 12, so row 11 ends at x = 10.
        // From row 12 on only y / 2 counts and the row shrinks to x = 6, which makes the notch
        // under the arrow head.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x <= y / 2 + (y < 12 ? y / 2 : 0) && x < 12; ++x) {
                bool edge = x == 0 || x == y / 2 + (y < 12 ? y / 2 : 0) || x == 11 || y == 15;
                set(x, y, edge ? Rgba{0, 0, 0} : Rgba{255, 255, 255});
            }
    }
    // Moves the pixels out, so it has to be the last call on a picture: set() would index a buffer
    // that is no longer there.
    vale_formats::Cursor take() { return std::move(cursor_); }

private:
    vale_formats::Cursor cursor_;
};

constexpr Rgba BLACK{0, 0, 0}, WHITE{255, 255, 255}, GREEN{40, 150, 40}, DARK_GREEN{20, 90, 20}, BROWN{110, 70, 30},
    YELLOW{240, 200, 0}, GREY{120, 120, 120}, PINK{240, 90, 150}, TAN{190, 140, 80}, BLUE{60, 90, 220},
    OLIVE{110, 130, 40}, RED{200, 40, 30};

vale_formats::Cursor net() {
    CursorPicture p(11, 11);
    p.disc(11, 11, 10, BROWN, true);
    for (int k = 4; k < 20; k += 4) {
        p.rect(k, 3, 1, 17, GREY);
        p.rect(3, k, 17, 1, GREY);
    }
    // The threads have just been drawn across the hoop, so the hoop is painted a second time to
    // lie on top of them.
    p.disc(11, 11, 10, BROWN, true);
    for (int k = 0; k < 10; ++k) p.rect(18 + k, 18 + k, 3, 3, BROWN);
    return p.take();
}

vale_formats::Cursor bulldozer() {
    // The hotspot (2, 28) lies on the blade, not on the body.
    CursorPicture p(2, 28);
    p.rect(0, 20, 4, 11, GREY);     // blade
    p.rect(4, 16, 20, 10, YELLOW);  // body
    p.rect(14, 8, 8, 8, YELLOW);    // cab
    p.rect(16, 10, 4, 4, BLUE);
    p.rect(4, 26, 22, 5, BLACK);    // tracks
    return p.take();
}

vale_formats::Cursor microphone() {
    CursorPicture p(16, 2);
    p.disc(16, 8, 7, GREY);
    p.rect(15, 15, 3, 12, BLACK);
    p.rect(10, 27, 13, 3, BLACK);
    return p.take();
}

// The pointer with a small picture of what will be placed.
vale_formats::Cursor placing(int category) {
    CursorPicture p(0, 0);
    p.arrow();
    // Category 3 has no case of its own and takes the default, a house with a red roof whose rows
    // widen from 1 to 15 pixels.
    switch (category) {
        case 0:
            p.rect(22, 22, 3, 8, BROWN);
            p.disc(23, 17, 7, GREEN);
            break;
        case 1: p.disc(23, 24, 7, DARK_GREEN); break;
        case 2:
            p.rect(17, 26, 13, 4, GREEN);
            for (int k = 0; k < 3; ++k) p.disc(19 + 4 * k, 23, 2, PINK);
            break;
        case 4:
            p.rect(16, 20, 12, 6, TAN);
            p.rect(26, 17, 5, 5, TAN);
            for (int k = 0; k < 4; ++k) p.rect(16 + 3 * k, 26, 1, 4, TAN);
            break;
        case 5:
            p.disc(23, 23, 5, BLUE);
            p.rect(28, 22, 3, 1, YELLOW);
            break;
        case 6:
            p.rect(14, 24, 16, 4, OLIVE);
            p.rect(29, 23, 3, 3, OLIVE);
            break;
        default:
            p.rect(16, 20, 14, 10, WHITE);
            for (int k = 0; k < 8; ++k) p.rect(23 - k, 12 + k, 2 * k + 1, 1, RED);
            p.rect(21, 24, 4, 6, BROWN);
            break;
    }
    return p.take();
}

}  // namespace

Bytes executable() {
    // Group ids by tool; each group's one image has the group's id plus 100.
    const std::pair<std::uint16_t, vale_formats::Cursor> cursors[] = {
        {30, net()},        {31, bulldozer()}, {32, microphone()}, {50, placing(0)}, {51, placing(1)},
        {52, placing(2)},   {53, placing(4)},  {54, placing(5)},   {55, placing(6)}, {56, placing(3)},
    };
    std::vector<PeCursor> entries;
    // Group 30 gets image 130, for example. The sum is an int, so the cast is needed inside the
    // braces, where narrowing is an error.
    for (const auto& [id, picture] : cursors)
        entries.push_back(PeCursor{id, static_cast<std::uint16_t>(id + 100), picture});
    return write_cursor_exe(entries);
}

}  // namespace vale_test::sample_game
