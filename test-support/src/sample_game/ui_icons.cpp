/*
 * Paints small interface pictures onto a caller's Canvas as palette indexes, and can afterwards
 * drain an area of its colour. icon() only adds shapes around a centre point, so the plate behind
 * a picture has to be on the canvas first. grey_out() works from the pixels it reads back, so it
 * has to run after the picture is drawn; bar_button() and map_tab() keep that order. The only
 * state held between calls is the palette table that grey_out() fetches once.
 */
#include "ui_icons.hpp"

#include <array>

#include "ui_kit.hpp"

namespace vale_test::sample_game::ui {

// Each case paints from back to front, because later shapes go over earlier ones; eyes, windows
// and the like have to stay after the body they sit on. There is no default, so a new Icon value
// paints nothing until it gets a case here.
void icon(Canvas& c, Icon which, int cx, int cy) {
    switch (which) {
        case Icon::Tree:
            c.rect(cx - 2, cy + 4, 5, 11, colour::BROWN + 2);
            c.ball(cx, cy - 3, 11, 10, colour::GREEN + 1, 6);
            break;
        case Icon::Shrub:
            c.ball(cx - 6, cy + 4, 8, 7, colour::GREEN + 2, 5);
            c.ball(cx + 6, cy + 4, 8, 7, colour::GREEN + 2, 5);
            c.ball(cx, cy - 2, 9, 8, colour::GREEN + 3, 5);
            c.set(cx - 3, cy - 1, colour::RED + 2);
            c.set(cx + 5, cy + 3, colour::RED + 2);
            break;
        case Icon::Flower:
            c.line(cx, cy + 14, cx, cy, colour::GREEN + 2);
            c.ellipse(cx - 5, cy + 8, 4, 2, colour::GREEN + 4);
            // Five petals sit around (cx, cy - 4), each k picking one DX/DY pair: k = 0 lands at
            // (cx, cy - 11), straight above. The yellow-side centre is drawn after the loop so
            // that it covers their inner ends.
            for (int k = 0; k < 5; ++k) {
                constexpr int DX[] = {0, 6, 4, -4, -6}, DY[] = {-7, -2, 5, 5, -2};
                c.ellipse(cx + DX[k], cy - 4 + DY[k], 4, 4, colour::FLOWER + 1);
            }
            c.ellipse(cx, cy - 4, 3, 3, colour::FLOWER + 10);
            break;
        case Icon::Mammal:
            // A deer's head with antlers.
            c.ellipse(cx, cy + 2, 7, 10, colour::FUR + 2);
            c.ellipse(cx, cy + 10, 4, 3, colour::FUR + 5);
            c.set(cx - 3, cy, DARK);
            c.set(cx + 3, cy, DARK);
            c.ellipse(cx - 9, cy - 4, 4, 2, colour::FUR + 1);
            c.ellipse(cx + 9, cy - 4, 4, 2, colour::FUR + 1);
            for (int side : {-1, 1}) {
                c.line(cx + side * 4, cy - 8, cx + side * 10, cy - 15, colour::BROWN + 1);
                // The second tine starts about halfway along the first line, which runs from 4 to
                // 10 pixels out, so the two join into a fork. The side factor mirrors the pair.
                c.line(cx + side * 7, cy - 11, cx + side * 4, cy - 15, colour::BROWN + 1);
            }
            break;
        case Icon::Bird:
            c.ellipse(cx, cy + 2, 10, 6, colour::FEATHER + 1);
            c.ellipse(cx + 8, cy - 4, 5, 5, colour::FEATHER + 2);
            c.triangle(cx - 2, cy - 4, 6, cy + 2, colour::FEATHER);
            c.rect(cx + 13, cy - 4, 4, 2, colour::ORANGE + 2);
            c.set(cx + 9, cy - 5, DARK);
            c.line(cx - 10, cy + 2, cx - 15, cy - 1, colour::FEATHER);
            c.line(cx - 1, cy + 8, cx - 2, cy + 12, colour::ORANGE);
            c.line(cx + 3, cy + 8, cx + 4, cy + 12, colour::ORANGE);
            break;
        case Icon::Reptile:
            // A frog seen from above.
            c.ellipse(cx, cy + 2, 9, 8, colour::GREEN + 5);
            c.ellipse(cx - 5, cy - 6, 3, 3, colour::GREEN + 6);
            c.ellipse(cx + 5, cy - 6, 3, 3, colour::GREEN + 6);
            c.set(cx - 5, cy - 6, DARK);
            c.set(cx + 5, cy - 6, DARK);
            for (int side : {-1, 1}) {
                c.line(cx + side * 8, cy + 6, cx + side * 14, cy + 12, colour::GREEN + 3);
                c.line(cx + side * 8, cy - 1, cx + side * 13, cy - 5, colour::GREEN + 3);
            }
            break;
        case Icon::People:
            // A ranger's cabin.
            c.rect(cx - 10, cy - 1, 20, 13, colour::WALL + 1);
            c.triangle(cx, cy - 12, 13, cy - 1, colour::ROOF + 3);
            c.rect(cx - 3, cy + 4, 6, 8, colour::BROWN + 1);
            c.rect(cx + 5, cy + 2, 4, 4, colour::FEATHER + 3);
            break;
        case Icon::Net:
            c.line(cx - 12, cy + 13, cx + 1, cy, colour::BROWN + 2);
            c.line(cx - 11, cy + 13, cx + 2, cy, colour::BROWN + 2);
            c.ellipse(cx + 6, cy - 5, 9, 9, colour::GREY + 6);
            // A smaller disc over the larger one leaves a two-pixel hoop. The inside is filled
            // with the interface face colour, not cleared, so the background does not show through
            // the mesh.
            c.ellipse(cx + 6, cy - 5, 7, 7, ui::FACE);
            for (int k = -6; k <= 6; k += 3) {
                c.line(cx + 6 + k, cy - 12, cx + 6 + k, cy + 2, colour::GREY + 4);
                c.line(cx - 1, cy - 5 + k, cx + 13, cy - 5 + k, colour::GREY + 4);
            }
            break;
        case Icon::Bulldozer:
            c.rect(cx - 10, cy - 2, 16, 8, colour::FLOWER + 9);
            c.rect(cx - 6, cy - 10, 8, 8, colour::FLOWER + 9);
            c.rect(cx - 4, cy - 8, 4, 4, colour::FEATHER + 3);
            c.rect(cx + 7, cy - 4, 3, 14, colour::GREY + 3);
            c.rect(cx + 10, cy + 6, 4, 4, colour::GREY + 3);
            c.rect(cx - 12, cy + 6, 20, 6, DARK);
            for (int k = 0; k < 4; ++k) c.ellipse(cx - 9 + 5 * k, cy + 9, 2, 2, colour::GREY + 4);
            break;
        case Icon::Microphone:
            c.ellipse(cx, cy - 5, 6, 9, colour::GREY + 5);
            // k takes -10, -7, -4 and -1, and the two fives cancel, so the grille bars lie at cy -
            // 10, cy - 7, cy - 4 and cy - 1, within the head.
            for (int k = -10; k <= 0; k += 3) c.rect(cx - 5, cy - 5 + k + 5, 11, 1, colour::GREY + 2);
            c.rect(cx - 1, cy + 4, 3, 8, colour::GREY + 3);
            c.rect(cx - 7, cy + 12, 15, 3, colour::GREY + 2);
            c.line(cx - 9, cy - 4, cx - 9, cy + 2, colour::GREY + 3);
            c.line(cx + 9, cy - 4, cx + 9, cy + 2, colour::GREY + 3);
            c.line(cx - 9, cy + 2, cx + 9, cy + 2, colour::GREY + 3);
            break;
        case Icon::Map:
            for (int k = 0; k < 3; ++k) {
                // The middle of the three nine-pixel panels is darker and sits two rows lower,
                // which makes the sheet look folded.
                const std::uint8_t paper = k % 2 ? colour::SAND + 5 : colour::SAND + 7;
                for (int y = 0; y < 22; ++y) c.rect(cx - 13 + 9 * k, cy - 11 + y + (k % 2 ? 2 : 0), 9, 1, paper);
            }
            c.ellipse(cx - 3, cy - 2, 6, 4, colour::WATER + 8);
            c.line(cx - 11, cy + 6, cx + 12, cy - 4, colour::RED + 1);
            c.ellipse(cx + 8, cy + 4, 3, 3, colour::GREEN + 3);
            break;
        case Icon::Computer:
            // A hand-held computer with its screen.
            c.rect(cx - 10, cy - 13, 20, 27, colour::GREY + 1);
            c.rect(cx - 7, cy - 10, 14, 13, colour::GREEN + 8);
            c.rect(cx - 5, cy - 7, 8, 1, colour::GREEN + 2);
            c.rect(cx - 5, cy - 4, 10, 1, colour::GREEN + 2);
            c.rect(cx - 5, cy - 1, 6, 1, colour::GREEN + 2);
            for (int k = 0; k < 3; ++k) c.ellipse(cx - 5 + 5 * k, cy + 8, 1, 1, colour::RED + 2);
            break;
    }
}

void grey_out(Canvas& c, int x, int y, int w, int h) {
    static const auto rgb = palette_rgb();
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) {
            // Transparent pixels are skipped so that the area around a picture does not turn into
            // a grey box.
            if (!c.opaque(col, row)) continue;
            const std::size_t i = c.at(col, row);
            // Weights of 3, 6 and 1 tenths approximate perceived brightness. For red 200, green
            // 100 and blue 50 this gives 1250 / 10 = 125, and 125 * 8 / 256 = 3 picks GREY + 3.
            // Components of 0 to 255 stay within GREY to GREY + 7.
            const int light = (rgb[3 * i] * 3 + rgb[3 * i + 1] * 6 + rgb[3 * i + 2]) / 10;
            c.set(col, row, static_cast<std::uint8_t>(colour::GREY + light * 8 / 256));
        }
}

}  // namespace vale_test::sample_game::ui
