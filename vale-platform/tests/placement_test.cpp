/*
 * Checks where a frame is drawn inside a window and how a window position maps back to a frame
 * pixel. Placement::compute picks a size and a centred origin, either at a whole-number scale or
 * fitted to the window. window_to_frame inverts that mapping, and View::make packs the result with
 * the border colour for the shader. The forward and inverse directions must agree, and extreme
 * sizes must clamp instead of wrapping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vale_platform/placement.hpp"

using vale_platform::Placement;
using vale_platform::View;

namespace {

// Input comes first: frame size, target size and mode. The rest is the expected placement, with a
// signed origin because a picture larger than its window starts outside it.
struct Case {
    std::uint32_t w, h, tw, th;
    bool fit;
    std::uint32_t dest_w, dest_h, scale;
    std::int32_t x, y;
};

TEST(Placement, IntegerAndFitAtManyWindowSizes) {
    // For 640×480 in 1920×1080 the whole-number scale is the smaller of 3 and 2, so the picture is
    // 1280×960 at (320, 60). The scale never drops below 1, hence the origin (-20, -40) in a
    // 600×400 window. Fit rows still report the whole-number scale, although their size does not
    // follow from it. The last row needs more than 32 bits: 3 - 4000000000 halves to
    // -1999999998.5, rounded down.
    const Case cases[] = {
        {640, 480, 1920, 1080, false, 1280, 960, 2, 320, 60},
        {640, 480, 600, 400, false, 640, 480, 1, -20, -40},
        {640, 480, 641, 481, false, 640, 480, 1, 0, 0},
        {640, 480, 853, 480, false, 640, 480, 1, 106, 0},
        {853, 480, 1920, 1080, false, 1706, 960, 2, 107, 60},
        {853, 480, 853, 480, false, 853, 480, 1, 0, 0},
        {853, 480, 852, 479, false, 853, 480, 1, -1, -1},  // odd difference rounds towards minus infinity
        {640, 480, 1920, 1440, false, 1920, 1440, 3, 0, 0},
        {640, 480, 0, 0, false, 640, 480, 1, -320, -240},
        {640, 0, 1000, 500, false, 640, 0, 1, 180, 250},
        {0, 480, 1000, 500, false, 0, 480, 1, 500, 10},
        {640, 480, 1920, 1080, true, 1440, 1080, 2, 240, 0},
        {640, 480, 1000, 1000, true, 1000, 750, 1, 0, 125},
        {640, 480, 0, 0, true, 0, 0, 1, 0, 0},
        {640, 480, 853, 480, true, 640, 480, 1, 106, 0},
        {853, 480, 1920, 1080, true, 1919, 1080, 2, 0, 0},   // 853 × 1080 / 480 = 1919.25
        {853, 480, 1000, 1000, true, 1000, 563, 1, 0, 218},  // 480 × 1000 / 853 = 562.7
        {853, 481, 1707, 963, true, 1707, 963, 2, 0, 0},
        {1, 1000, 5, 5, true, 1, 5, 1, 2, 0},                 // never narrower than one pixel
        {4000000000u, 1, 3, 4000000000u, false, 4000000000u, 1, 1, -1999999999, 1999999999},
    };
    for (const Case& c : cases) {
        const Placement p = Placement::compute(c.w, c.h, c.tw, c.th, c.fit);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.tw << "x" << c.th << (c.fit ? " fit" : " integer"));
        EXPECT_EQ(p.dest_width, c.dest_w);
        EXPECT_EQ(p.dest_height, c.dest_h);
        EXPECT_EQ(p.scale, c.scale);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.fb_width, c.w);
        EXPECT_EQ(p.target_width, c.tw);
    }
}

TEST(Placement, FitFillsOneAxisAndCentresTheOther) {
    for (std::uint32_t tw = 300; tw <= 2000; tw += 37)
        for (std::uint32_t th = 200; th <= 1300; th += 53) {
            const Placement p = Placement::compute(853, 480, tw, th, true);
            ASSERT_TRUE(p.dest_width == tw || p.dest_height == th) << tw << "x" << th;
            // These bounds come before the origin checks because tw - dest_width is unsigned and
            // would wrap if the picture were wider than the window.
            ASSERT_LE(p.dest_width, tw);
            ASSERT_LE(p.dest_height, th);
            ASSERT_EQ(p.x, static_cast<std::int32_t>((tw - p.dest_width) / 2));
            ASSERT_EQ(p.y, static_cast<std::int32_t>((th - p.dest_height) / 2));
        }
}

TEST(Placement, WindowToFrame) {
    const Placement p = Placement::compute(640, 480, 1920, 1080, false);  // scale 2 at x 320
    struct Row {
        double x;
        std::int32_t frame_x;
    };
    // Positions round down, not towards zero: 319.9 is 0.1 left of the picture and gives -1, while
    // truncation would give 0 and hit the first column. Positions beyond the picture are not
    // clamped to it, so 1600 gives 640. NaN gives 0.
    for (const Row& r : {Row{319.9, -1}, Row{320.0, 0}, Row{321.9, 0}, Row{322.0, 1}, Row{0.0, -160},
                         Row{1599.0, 639}, Row{1600.0, 640}, Row{std::nan(""), 0}})
        EXPECT_EQ(p.window_to_frame(r.x, 500.0).first, r.frame_x) << r.x;
    const double inf = std::numeric_limits<double>::infinity();
    // Converting an out-of-range double to an integer is undefined in C++, so the result must be
    // clamped before the cast.
    EXPECT_EQ(p.window_to_frame(-inf, inf), (std::pair{std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max()}));
    EXPECT_EQ(p.window_to_frame(1e300, -1e300), (std::pair{std::numeric_limits<std::int32_t>::max(),
                                                           std::numeric_limits<std::int32_t>::min()}));
    EXPECT_EQ(p.window_to_frame(1e12, 0).first, std::numeric_limits<std::int32_t>::max());

    // A fitted picture in an empty window has no width to divide by. The answer is (-1, -1), which
    // contains treats as outside.
    const Placement empty = Placement::compute(640, 480, 0, 0, true);
    EXPECT_EQ(empty.window_to_frame(0, 0), (std::pair{-1, -1}));
    EXPECT_EQ(empty.window_to_frame(100, 37), (std::pair{-1, -1}));

    // contains takes frame coordinates, not window ones, and its upper bounds are exclusive.
    EXPECT_TRUE(p.contains(0, 0));
    EXPECT_TRUE(p.contains(639, 479));
    EXPECT_FALSE(p.contains(-1, 0));
    EXPECT_FALSE(p.contains(640, 0));
    EXPECT_FALSE(p.contains(0, 480));
}

// The shader's lookup (rel × fb ÷ dest in unsigned 32 bits) and the pointer
// mapping agree on every window pixel of the picture, so a click lands on the
// pixel that is drawn under it.
TEST(Placement, PointerMappingMatchesTheShadersLookup) {
    const std::uint32_t sizes[][2] = {{640, 480}, {853, 480}, {641, 479}, {800, 600}};
    const std::uint32_t targets[][2] = {{1920, 1080}, {853, 480}, {1001, 777}, {3840, 2160}, {1707, 961}};
    for (const auto& s : sizes)
        for (const auto& t : targets)
            for (bool fit : {false, true}) {
                const Placement p = Placement::compute(s[0], s[1], t[0], t[1], fit);
                for (std::uint32_t rel = 0; rel < p.dest_width; ++rel) {
                    const std::uint32_t shader = rel * p.fb_width / p.dest_width;
                    // Half a pixel is added to aim at the pixel's centre. At scale 2, rel 3 gives
                    // 3 × 640 / 1280 = 1 in the shader, and 3.5 gives 1.75, rounded down to 1,
                    // here.
                    const auto [fx, fy] = p.window_to_frame(p.x + static_cast<double>(rel) + 0.5, p.y);
                    ASSERT_EQ(static_cast<std::uint32_t>(fx), shader) << rel;
                    (void)fy;
                }
            }
}

TEST(Placement, ViewUniform) {
    const View v = View::make(Placement::compute(640, 480, 600, 400, false), {255, 0, 51});
    EXPECT_EQ(v.placement, (std::array<std::int32_t, 4>{-20, -40, 640, 480}));
    EXPECT_EQ(v.dest, (std::array<std::int32_t, 4>{640, 480, 0, 0}));
    // Colour bytes are divided by 255, so 51 becomes 0.2; the fourth component is a fixed opaque
    // alpha.
    EXPECT_EQ(v.border, (std::array<float, 4>{1.0f, 0.0f, 0.2f, 1.0f}));
    const View big = View::make(Placement::compute(4000000000u, 1, 3, 4000000000u, false), {0, 0, 0});
    // The uniform holds signed integers, so a size of 4000000000 is held at the largest signed
    // value and does not turn negative.
    EXPECT_EQ(big.placement[2], std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(big.dest[0], std::numeric_limits<std::int32_t>::max());
}

}  // namespace
