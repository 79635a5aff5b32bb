/*
 * Checks that drawing into an 8-bit frame buffer stays within both its stated size and its actual
 * pixel storage, and that the grey palette has the right layout. The tests paint with one colour
 * value, then read back either single bytes in row-major order or the bounding box and count of
 * that value. New buffers start at 0, so a nonzero paint colour marks just what a call touched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "vale_render/frame.hpp"

using vale_render::FrameBuffer;

namespace {

// The bounding box of the pixels equal to `c`, and how many there are.
struct Box {
    std::int64_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    std::size_t count = 0;
    bool operator==(const Box&) const = default;
};

// Indexes width * height pixels, so it must not be used on a buffer whose vector was shortened.
// Without a match it returns the default box, which the `{}` entries in the fill cases compare
// against.
Box painted(const FrameBuffer& f, std::uint8_t c) {
    Box b;
    for (std::uint32_t y = 0; y < f.height; ++y) {
        for (std::uint32_t x = 0; x < f.width; ++x) {
            if (f.pixels[std::size_t{y} * f.width + x] != c) continue;
            // The first match has to replace the -1 corners, or the minimum would stay at -1.
            if (b.count++ == 0) b = Box{x, y, x, y, 1};
            b.x0 = std::min<std::int64_t>(b.x0, x);
            b.y0 = std::min<std::int64_t>(b.y0, y);
            b.x1 = std::max<std::int64_t>(b.x1, x);
            b.y1 = std::max<std::int64_t>(b.y1, y);
        }
    }
    return b;
}

}  // namespace

TEST(FrameBuffer, NewBufferIsAllZeros) {
    FrameBuffer f(640, 480);
    EXPECT_EQ(f.pixels.size(), 307200u);
    EXPECT_TRUE(std::all_of(f.pixels.begin(), f.pixels.end(), [](auto v) { return v == 0; }));
    FrameBuffer empty(0, 480);
    EXPECT_TRUE(empty.pixels.empty());
}

TEST(FrameBuffer, SetPixelIgnoresPositionsOutside) {
    FrameBuffer f(640, 480);
    // Checking the index alone would not do: (640, 0) gives index 640, which is column 0 of row 1.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {INT32_MIN, INT32_MAX}}) f.set_pixel(x, y, 9);
    EXPECT_EQ(painted(f, 9).count, 0u);
    f.set_pixel(639, 479, 9);
    EXPECT_EQ(f.pixels.back(), 9);
    EXPECT_EQ(painted(f, 9).count, 1u);
}

TEST(FrameBuffer, SetPixelStaysInsideAShortPixelVector) {
    FrameBuffer f(4, 4);
    f.pixels.resize(6);
    // Pixel (3, 3) is index 15, past the six stored pixels, while (1, 1) is index 5, the last one.
    f.set_pixel(3, 3, 9);
    f.set_pixel(1, 1, 9);
    EXPECT_EQ(f.pixels.size(), 6u);
    EXPECT_EQ(f.pixels[5], 9);
}

TEST(FrameBuffer, ResizeKeepsTheDrawingOnlyAtTheSameSize) {
    FrameBuffer f(640, 480);
    f.set_pixel(5, 5, 3);
    f.resize(640, 480);
    EXPECT_EQ(f.pixels[5 * 640 + 5], 3);
    f.resize(641, 480);
    EXPECT_EQ(f.width, 641u);
    EXPECT_EQ(f.height, 480u);
    EXPECT_EQ(f.pixels, std::vector<std::uint8_t>(641 * 480, 0));
    f.resize(0, 0);
    EXPECT_TRUE(f.pixels.empty());
}

TEST(FrameBuffer, FillRectIsCutToTheBuffer) {
    struct Case {
        std::int32_t x, y;
        std::uint32_t w, h;
        Box expected;
    };
    // For example, -10 + 20 ends before column 10, leaving columns 0..9. The huge sizes catch
    // 32-bit overflow: -5 + 4000000000 must still reach column 639.
    const Case cases[] = {
        {-10, -10, 20, 20, {0, 0, 9, 9, 100}},
        {630, 470, 100, 100, {630, 470, 639, 479, 100}},
        {2, 3, 4, 5, {2, 3, 5, 7, 20}},
        {-5, 10, 4000000000u, 1, {0, 10, 639, 10, 640}},
        {INT32_MAX, INT32_MAX, UINT32_MAX, UINT32_MAX, {}},
        {INT32_MIN, INT32_MIN, UINT32_MAX, UINT32_MAX, {0, 0, 639, 479, 307200}},
        {0, 0, 0, 5, {}},
        {0, 0, 5, 0, {}},
        {700, 0, 5, 5, {}},
        {0, 500, 5, 5, {}},
        {0, -20, 5, 10, {}},
        {-20, 0, 10, 5, {}},
    };
    for (const Case& c : cases) {
        FrameBuffer f(640, 480);
        f.fill_rect(c.x, c.y, c.w, c.h, 7);
        EXPECT_EQ(painted(f, 7), c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST(FrameBuffer, FillRectSkipsRowsBeyondAShortPixelVector) {
    FrameBuffer f(4, 4);
    f.pixels.resize(10);
    f.fill_rect(0, 0, 4, 4, 7);
    // Row 2 needs indices 8..11 but only 8 and 9 exist, so the row is skipped whole, not filled in
    // part.
    EXPECT_EQ(f.pixels, (std::vector<std::uint8_t>{7, 7, 7, 7, 7, 7, 7, 7, 0, 0}));
}

TEST(Palette, GreyPaletteRepeatsEachIndexThreeTimes) {
    const vale_render::Palette p = vale_render::grey_palette();
    for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(p[i], i / 3) << i;
}
