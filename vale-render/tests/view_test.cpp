/*
 * Checks the geometry between screen points and map cells, and the tile outline drawn from it.
 * Cells are diamonds 80 columns wide and 42 rows high; cell_position gives a cell's bottom corner,
 * 21 rows below its centre, and screen_to_cell goes from a point back to the cell. The tests go
 * both ways over ranges of cells and points, then push the coordinates to the limits of 32 bits.
 * The outline tests read the frame back and look for colour 251.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "sprite_art.hpp"
#include "vale_render/draw.hpp"
#include "vale_render/view.hpp"
#include "vale_sim/grid.hpp"

using vale_render::Cell;
using vale_render::FrameBuffer;
using vale_render::Viewport;
using vale_render::cell_position;
using vale_render::draw_tile_outline;
using vale_render::screen_to_cell;

// The viewport's top left point is the centre of its origin cell. One step in cell x moves 40
// right and 21 down, one step in cell y 40 left and 21 down. So (0, 0) lies 100 left of and 50
// above the centre of (10, 20), nearest to two steps back in x: cell (8, 20).
TEST(ScreenToCell, KnownPoints) {
    struct Case {
        const char* name;
        std::int32_t x, y;
        Cell cell;
    };
    const Viewport view{100, 50, 640, 480, 10, 20};
    const Case cases[] = {
        {"the origin", 100, 50, {10, 20}},
        {"half a tile right and down", 140, 71, {11, 20}},
        {"half a tile left and down", 60, 71, {10, 21}},
        {"a cell's bottom corner belongs to the cell below", 100, 71, {11, 21}},
        {"just above that corner", 100, 70, {10, 20}},
        {"left of the origin", 99, 50, {10, 20}},
        {"far up and left", 0, 0, {8, 20}},
        {"negative points", -100, -100, {4, 19}},
    };
    for (const Case& c : cases) EXPECT_EQ(screen_to_cell(view, c.x, c.y), c.cell) << c.name;
}

TEST(ScreenToCell, EveryCellCentreMapsBackToItsCell) {
    const Viewport view{-37, 12, 640, 480, -6, 3};
    for (std::int32_t cy = -10; cy < 140; ++cy) {
        for (std::int32_t cx = -10; cx < 140; ++cx) {
            const auto at = cell_position(view, cx, cy);
            ASSERT_EQ(screen_to_cell(view, static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y - 21)),
                      (Cell{cx, cy}))
                << cx << "," << cy;
        }
    }
}

TEST(ScreenToCell, EveryPointLiesInTheDiamondOfItsCell) {
    const Viewport view{3, -5, 640, 480, 40, 40};
    for (std::int32_t y = -50; y < 150; ++y) {
        for (std::int32_t x = -90; x < 170; ++x) {
            const Cell cell = screen_to_cell(view, x, y);
            const auto at = cell_position(view, cell.x, cell.y);
            // Centre of the diamond: (at.x, at.y - 21); |dx| / 40 + |dy| / 21 <= 1,
            // give or take the rounding of one pixel.
            const std::int64_t dx = std::llabs(x - at.x);
            const std::int64_t dy = std::llabs(y - (at.y - 21));
            // The diamond's inequality multiplied by 40 * 21 = 840 to stay in integers. A pixel of
            // slack costs 21 across and 40 down, together 61.
            ASSERT_LE(dx * 21 + dy * 40, 840 + 61) << x << "," << y;
        }
    }
}

TEST(ScreenToCell, FarPointsSaturateInsteadOfWrapping) {
    // The point lies 2^32 - 1 pixels from the origin on both axes, some 156 million cells in x and
    // 49 million in y. Added to INT32_MAX - 1, both overflow.
    const Viewport high{INT32_MIN, INT32_MIN, 10, 10, INT32_MAX - 1, INT32_MAX - 1};
    const Cell far = screen_to_cell(high, INT32_MAX, INT32_MAX);
    EXPECT_EQ(far, (Cell{INT32_MAX, INT32_MAX}));
    const Viewport low{INT32_MAX, INT32_MAX, 10, 10, INT32_MIN + 1, INT32_MIN + 1};
    EXPECT_EQ(screen_to_cell(low, INT32_MIN, INT32_MIN), (Cell{INT32_MIN, INT32_MIN}));
    EXPECT_FALSE(vale_sim::cell_at(far.y, far.x).has_value());
}

// ---------------------------------------------------------------- outlines

namespace {

std::size_t count(const FrameBuffer& frame, std::uint8_t colour) {
    std::size_t n = 0;
    for (const auto p : frame.pixels) n += p == colour;
    return n;
}

}  // namespace

// The given cell is the bottom one of the footprint, which grows upwards: at size 3 the bottom
// corner is at row 167 and the top 126 rows higher, at 42.
TEST(TileOutline, DrawsTheDiamondOfTheFootprint) {
    struct Case {
        const char* name;
        std::int32_t cx, cy;
        std::uint8_t size;
        // top, right, bottom and left corners
        std::array<std::pair<std::int32_t, std::int32_t>, 4> corners;
    };
    // Cell (1, 1) of a view whose origin cell is (-1, 0) sits at (40, 84): its
    // diamond spans columns 0..79 and rows 42..83.
    const Case cases[] = {
        {"one cell", 1, 1, 1, {{{39, 42}, {79, 62}, {39, 83}, {0, 62}}}},
        {"size 0 counts as 1", 1, 1, 0, {{{39, 42}, {79, 62}, {39, 83}, {0, 62}}}},
        {"three cells", 3, 3, 3, {{{39, 42}, {159, 104}, {39, 167}, {-80, 104}}}},
    };
    for (const Case& c : cases) {
        FrameBuffer frame(240, 200);
        draw_tile_outline(frame, Viewport{0, 0, 240, 200, -1, 0}, c.cx, c.cy, c.size);
        for (const auto& [x, y] : c.corners) {
            // The left corner of the three-cell diamond falls outside the frame, at column -80.
            if (x < 0) continue;
            EXPECT_EQ(frame.pixels[y * 240 + x], 251) << c.name << " " << x << "," << y;
        }
        // Nothing inside the diamond, and every pixel of the border is 251.
        const auto centre = c.corners[0].second + (c.corners[2].second - c.corners[0].second) / 2;
        EXPECT_EQ(frame.pixels[centre * 240 + 39], 0) << c.name;
        for (const auto p : frame.pixels) ASSERT_TRUE(p == 0 || p == 251);
    }
}

TEST(TileOutline, LinesAreUnbrokenAndSymmetric) {
    FrameBuffer frame(200, 100);
    draw_tile_outline(frame, Viewport{0, 0, 200, 100, -1, 0}, 1, 1, 1);
    // Every row between the top and bottom corners holds points of the outline
    // on both sides of the middle column 39.
    for (std::int32_t y = 43; y < 83; ++y) {
        std::vector<std::int32_t> xs;
        for (std::int32_t x = 0; x < 200; ++x) {
            if (frame.pixels[y * 200 + x] == 251) xs.push_back(x);
        }
        ASSERT_GE(xs.size(), 2u) << y;
        EXPECT_LT(xs.front(), 39) << y;
        EXPECT_GT(xs.back(), 39) << y;
    }
    // 80 by 42: each of the four lines is 40 columns wide.
    EXPECT_GE(count(frame, 251), 4u * 40u - 4u);
}

TEST(TileOutline, StaysInsideTheViewportAndTheFrame) {
    // The outline of cell (1, 1) spans columns 60..139 and rows 21..62.
    const Viewport view{100, 0, 30, 30, 0, 0};
    FrameBuffer frame(240, 160);
    draw_tile_outline(frame, view, 1, 1, 1);
    // Without this the loop below would also pass on an empty frame.
    ASSERT_GT(count(frame, 251), 0u);
    for (std::int32_t y = 0; y < 160; ++y) {
        for (std::int32_t x = 0; x < 240; ++x) {
            if (frame.pixels[y * 240 + x] != 251) continue;
            EXPECT_TRUE(x >= 100 && x < 130 && y >= 21 && y < 30) << x << "," << y;
        }
    }

    FrameBuffer small(50, 50);
    // The cell is 2^32 - 1 steps from the origin cell on both axes, so its position does not fit
    // in 32 bits.
    draw_tile_outline(small, Viewport{0, 0, 50, 50, INT32_MAX, INT32_MIN}, INT32_MIN, INT32_MAX, 255);
    EXPECT_EQ(count(small, 251), 0u);
    FrameBuffer empty(50, 50);
    // The viewport starts right of the 50 columns of the frame, while the diamond spans columns 20
    // to 99 and would reach into it if unclipped.
    draw_tile_outline(empty, Viewport{60, 0, 50, 50, 0, 0}, 0, 0, 1);
    EXPECT_EQ(empty, FrameBuffer(50, 50));
}
