// The certificate's background: a framed parchment with a tree emblem, a title
// in block letters and a seal, stored as a run-length encoded bitmap. The
// ranger's line is printed over the plain band near the bottom.

#include <string_view>

#include "canvas.hpp"
#include "media.hpp"
#include "ui_kit.hpp"
#include "vale_test/bmp_writer.hpp"

namespace vale_test::sample_game {

namespace {

constexpr int WIDTH = 480, HEIGHT = 320;

enum Ink : std::uint8_t { PARCHMENT, SHADE, FOREST, LEAF, GOLD, DARK_GOLD, BARK, TEXT, WHITE, SKY, RIBBON, DARK_RIBBON };

const std::vector<Rgb> PALETTE = {
    {244, 236, 210}, {226, 214, 180}, {34, 94, 52}, {96, 160, 88},  {212, 170, 60}, {150, 110, 30},
    {110, 72, 36},   {40, 36, 30},    {255, 255, 255}, {170, 200, 230}, {170, 40, 40}, {110, 20, 20},
};

// Block letters `scale` pixels a dot, centred on `cx`.
void title(Canvas& canvas, std::string_view text, int cx, int top, int scale, std::uint8_t ink) {
    ui::text(canvas, text, cx - ui::text_width(text, scale) / 2, top, scale, ink);
}

}  // namespace

Bytes certificate_picture() {
    Canvas canvas(WIDTH, HEIGHT, 0, 0);
    canvas.rect(0, 0, WIDTH, HEIGHT, PARCHMENT);
    // The band the ranger's name, the date and the code are printed on: the
    // line's top lies 25 rows above the bottom edge, 45 columns in.
    canvas.rect(24, HEIGHT - 32, WIDTH - 48, 20, SHADE);
    canvas.border(6, FOREST);
    for (int t = 10; t < 12; ++t) {
        canvas.rect(t, t, WIDTH - 2 * t, 1, GOLD);
        canvas.rect(t, HEIGHT - 1 - t, WIDTH - 2 * t, 1, GOLD);
        canvas.rect(t, t, 1, HEIGHT - 2 * t, GOLD);
        canvas.rect(WIDTH - 1 - t, t, 1, HEIGHT - 2 * t, GOLD);
    }
    for (int cx : {22, WIDTH - 23})
        for (int cy : {22, HEIGHT - 23}) {
            canvas.ellipse(cx, cy, 7, 7, GOLD);
            canvas.ellipse(cx, cy, 3, 3, DARK_GOLD);
        }

    // The emblem: a tree against the sky.
    canvas.ellipse(WIDTH / 2, 62, 38, 38, GOLD);
    canvas.ellipse(WIDTH / 2, 62, 34, 34, SKY);
    canvas.rect(WIDTH / 2 - 4, 76, 8, 18, BARK);
    canvas.triangle(WIDTH / 2, 30, 16, 56, FOREST);
    canvas.triangle(WIDTH / 2, 42, 22, 70, LEAF);
    canvas.triangle(WIDTH / 2, 56, 28, 84, FOREST);

    title(canvas, "CERTIFICATE", WIDTH / 2, 116, 4, FOREST);
    title(canvas, "ELK RANGER", WIDTH / 2, 160, 2, TEXT);
    canvas.line(90, 206, WIDTH - 90, 206, DARK_GOLD);

    // The seal with its ribbons.
    canvas.triangle(WIDTH - 96, 222, 12, 272, RIBBON);
    canvas.triangle(WIDTH - 72, 222, 12, 272, DARK_RIBBON);
    canvas.ellipse(WIDTH - 84, 222, 26, 26, GOLD);
    canvas.ellipse(WIDTH - 84, 222, 18, 18, DARK_GOLD);
    canvas.ellipse(WIDTH - 84, 222, 15, 15, GOLD);
    canvas.line(60, 250, 240, 250, TEXT);

    BmpPicture picture{static_cast<std::uint32_t>(WIDTH), static_cast<std::uint32_t>(HEIGHT), canvas.sprite().pixels,
                       PALETTE};
    return write_rle8_bmp(picture);
}

}  // namespace vale_test::sample_game
