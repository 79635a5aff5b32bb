/*
 * Checks blit_sprite by drawing small letter sprites into a FrameBuffer and reading rows back as
 * text, where a dot stands for a 0 pixel. The tests go from placing and mirroring, through remaps
 * and clips, to sizes and positions at their limits. A buffer that equals a new one of the same
 * size shows that nothing was drawn.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <numeric>
#include <optional>
#include <algorithm>

#include "sprite_art.hpp"
#include "vale_render/blit.hpp"

using vale_render::BlitOptions;
using vale_render::FrameBuffer;
using vale_render::Rect;
using vale_render::blit_sprite;

namespace {

// Ten columns showing '0'..'9' left to right.
vale_formats::Sprite ruler(std::int16_t x_offset, std::int16_t y_offset = 0) {
    return art::sprite({"0123456789"}, x_offset, y_offset);
}

}  // namespace

TEST(BlitSprite, PlacesAndMirrorsAroundTheDrawingPosition) {
    FrameBuffer f(200, 1);
    blit_sprite(f, ruler(3), 100, 0, {});
    EXPECT_EQ(art::row(f, 0, 100, 16), "...0123456789...");

    FrameBuffer g(200, 1);
    // Mirroring turns the sprite about the drawing position, offset included: source column c
    // lands on x - x_offset - 1 - c, so column 0 goes to 100 - 3 - 1 = 96.
    blit_sprite(g, ruler(3), 100, 0, {.flip = true});
    // Columns 87..96, source column 0 on the rightmost one.
    EXPECT_EQ(art::row(g, 0, 85, 14), "..9876543210..");
}

TEST(BlitSprite, NegativeYOffsetDrawsAboveThePosition) {
    FrameBuffer f(4, 12);
    blit_sprite(f, art::sprite({"a", "b"}, 1, -5), 0, 10, {});
    EXPECT_EQ(art::row(f, 5), ".a..");
    EXPECT_EQ(art::row(f, 6), ".b..");
    // The frame has 4 * 12 = 48 pixels, so 46 zeros leave just the two checked above.
    EXPECT_EQ(std::count(f.pixels.begin(), f.pixels.end(), 0), 46);
}

TEST(BlitSprite, TransparentPixelsKeepTheFrameAndRemapChangesOnlyDrawnOnes) {
    FrameBuffer f(5, 2);
    std::fill(f.pixels.begin(), f.pixels.end(), 'z');
    vale_render::RemapTable remap{};
    std::iota(remap.begin(), remap.end(), 0);
    remap['a'] = 'A';
    // The frame is full of 'z', so a '!' would appear if the remap touched pixels that the sprite
    // leaves alone.
    remap['z'] = '!';
    blit_sprite(f, art::sprite({"a.b", ".a."}), 1, 0, {.remap = &remap});
    EXPECT_EQ(art::row(f, 0), "zAzbz");
    EXPECT_EQ(art::row(f, 1), "zzAzz");
}

TEST(BlitSprite, DrawsNothingOutsideTheTarget) {
    const auto s = art::sprite({"ab", "cd"}, 0, 0);
    struct Case {
        std::int32_t x, y;
        std::optional<Rect> clip;
    };
    const Case cases[] = {
        {-2, 0, {}},           // left of the frame
        {10, 0, {}},           // right of it
        {0, -2, {}},           // above
        {0, 10, {}},           // below
        {0, 0, Rect{0, 0, 0, 5}},
        {0, 0, Rect{0, 0, 5, 0}},
        {0, 0, Rect{0, 0, -5, 5}},
        {0, 0, Rect{20, 0, 5, 5}},    // clip lies outside the frame
        {0, 0, Rect{-9, -9, 5, 5}},
        {4, 4, Rect{0, 0, 4, 4}},     // sprite just outside the clip
        {INT32_MAX, INT32_MAX, {}},   // positions whose sums leave the 32-bit range
        {INT32_MIN, INT32_MIN, {}},
        {0, 0, Rect{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}},
        {0, 0, Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
    };
    for (const Case& c : cases) {
        FrameBuffer f(10, 10);
        blit_sprite(f, s, c.x, c.y, {.clip = c.clip});
        EXPECT_EQ(f, FrameBuffer(10, 10)) << c.x << "," << c.y;
    }
    FrameBuffer f(10, 10);
    // The y sum, INT32_MIN plus INT16_MIN, falls below the 32-bit range.
    blit_sprite(f, art::sprite({"ab"}, INT16_MAX, INT16_MIN), INT32_MAX, INT32_MIN, {.flip = true});
    EXPECT_EQ(f, FrameBuffer(10, 10));
}

TEST(BlitSprite, ClipIsCutToTheFrameAndCutsTheSprite) {
    const auto s = art::sprite({"abcd", "efgh", "ijkl"});
    FrameBuffer plain(6, 4);
    blit_sprite(plain, s, -1, 1, {});
    FrameBuffer wide(6, 4);
    blit_sprite(wide, s, -1, 1, {.clip = Rect{-50, -50, 1000, 1000}});
    EXPECT_EQ(wide, plain);
    EXPECT_EQ(art::row(plain, 1), "bcd...");

    FrameBuffer cut(6, 4);
    // Mirrored from x = 5, source columns 0 to 3 land on columns 4 down to 1. The clip keeps
    // columns 2 and 3, so 'g' and 'f' remain of the second sprite row.
    blit_sprite(cut, s, 5, 0, {.clip = Rect{2, 1, 2, 5}, .flip = true});
    EXPECT_EQ(art::row(cut, 0), "......");
    EXPECT_EQ(art::row(cut, 1), "..gf..");
    EXPECT_EQ(art::row(cut, 2), "..kj..");
}

TEST(BlitSprite, EmptySpritesDrawNothing) {
    for (auto [w, h] : {std::pair{0, 3}, {3, 0}, {0, 0}}) {
        vale_formats::Sprite s;
        s.width = static_cast<std::uint16_t>(w);
        s.height = static_cast<std::uint16_t>(h);
        FrameBuffer f(4, 4);
        blit_sprite(f, s, 1, 1, {});
        EXPECT_EQ(f, FrameBuffer(4, 4));
    }
}

TEST(BlitSprite, ShortPixelOrMaskVectorsDrawOnlyWhatTheyHold) {
    auto s = art::sprite({"abc", "def", "ghi"});
    // Five mask entries cover the first row and two pixels of the second, so a sprite row can be
    // drawn in part.
    s.mask.resize(5);
    FrameBuffer f(3, 3);
    blit_sprite(f, s, 0, 0, {});
    EXPECT_EQ(art::row(f, 0), "abc");
    EXPECT_EQ(art::row(f, 1), "de.");
    EXPECT_EQ(art::row(f, 2), "...");

    s = art::sprite({"abc", "def", "ghi"});
    s.pixels.resize(4);
    FrameBuffer g(3, 3);
    blit_sprite(g, s, 3, 0, {.flip = true});
    EXPECT_EQ(art::row(g, 0), "cba");
    EXPECT_EQ(art::row(g, 1), "..d");
}

TEST(BlitSprite, FrameWithAShortPixelVectorIsNotOverrun) {
    FrameBuffer f(3, 3);
    f.pixels.resize(4);
    // Index 3 is the first pixel of row 1 and exists, yet it stays 0: unlike a short sprite row, a
    // frame row that is not held whole gets nothing.
    blit_sprite(f, art::sprite({"abc", "def", "ghi"}), 0, 0, {});
    EXPECT_EQ(f.pixels, (std::vector<std::uint8_t>{'a', 'b', 'c', 0}));
}
