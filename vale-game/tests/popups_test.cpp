// The tooltip's box, the About box's scrolling and fading credits, and the
// page adapter's placement and the context it lends a page.

#include <gtest/gtest.h>

#include "common/frame_probe.hpp"
#include "common/synthetic_font.hpp"
#include "vale_game/ui8/about_box.hpp"
#include "vale_game/ui8/page.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_game/ui8/tooltip.hpp"
#include "vale_test/sample_game_store.hpp"

using namespace vale_game::ui8;
using vale_render::FrameBuffer;
using vale_render::Rect;
using vale_test_ui::synthetic_fonts;

TEST(TooltipLayout, KeptInsideTheFrame) {
    // "abc" is 15 wide; the synthetic line height is 10, so boxes are 19 × 14.
    struct Case { Rect anchor; bool above; std::uint32_t w, h; Rect box; };
    const Case cases[] = {
        {{100, 100, 20, 10}, false, 640, 480, {101, 115, 19, 14}},
        {{100, 100, 20, 10}, true, 640, 480, {101, 81, 19, 14}},
        // At the right edge the box ends one pixel inside: x + 15 + 4 = 639.
        {{630, 100, 10, 10}, false, 640, 480, {620, 115, 19, 14}},
        // Above an anchor near the top: y 0.
        {{100, 10, 20, 10}, true, 640, 480, {101, 0, 19, 14}},
        {{100, 470, 20, 10}, false, 640, 480, {101, 465, 19, 14}},
        {{0, 100, 4, 4}, false, 640, 480, {0, 109, 19, 14}},
        // Halvings truncate toward zero: 3 + (−3 ÷ 2 = −1) − 9 = −7, then 0.
        {{3, 100, -3, 4}, false, 640, 480, {0, 109, 19, 14}},
        // A frame smaller than the box cuts it.
        {{0, 0, 4, 4}, false, 10, 8, {0, 0, 10, 8}},
    };
    for (const auto& c : cases) {
        const Tooltip tip{"abc", c.anchor, c.above, false};
        EXPECT_EQ(tooltip_box(tip, c.w, c.h, synthetic_fonts()), c.box) << c.anchor;
    }
    EXPECT_EQ(tooltip_box({std::nullopt, {0, 0, 1, 1}, false, false}, 640, 480, synthetic_fonts()), std::nullopt);
    EXPECT_EQ(tooltip_box({"abc", {0, 0, 1, 1}, false, true}, 640, 480, synthetic_fonts()), std::nullopt);
}

TEST(TooltipDraw, WhiteBoxBlackText) {
    FrameBuffer frame(640, 480);
    frame.fill_rect(0, 0, 640, 480, 9);
    draw_tooltip({"abc", {630, 100, 10, 10}, false, false}, frame, synthetic_fonts());
    EXPECT_EQ(vale_test_ui::ink_box(frame, colour::WHITE), (Rect{620, 115, 19, 14}));
    EXPECT_EQ(vale_test_ui::ink_box(frame, colour::BLACK), (Rect{622, 118, 14, 7}));
    FrameBuffer untouched(640, 480);
    draw_tooltip({"abc", {630, 100, 10, 10}, false, true}, untouched, synthetic_fonts());
    EXPECT_EQ(vale_test_ui::count_colour(untouched, 0), untouched.pixels.size());
}

TEST(AboutBox, OpensWithTheCreditsOrNone) {
    const auto& store = *vale_test::shared_sample_game().store;
    const AboutBox box = AboutBox::open(store, 5000);
    ASSERT_FALSE(box.lines.empty());
    EXPECT_EQ(box.lines[0], "Verdale");
    EXPECT_EQ(box.lines[2], "");
    EXPECT_EQ(box.top_line, 0u);
    EXPECT_EQ(box.scroll_offset, 0);
    EXPECT_EQ(box.next_step_ms, 5100u);

    const game_data::GameData empty;
    EXPECT_TRUE(AboutBox::open(empty, 0).lines.empty());
}

TEST(AboutBox, ScrollsTwoPixelsEveryTenthOfASecond) {
    AboutBox box{{"a", "b", "c"}, 0, 0, 1100};
    struct Step { std::uint64_t now; std::size_t top; std::int32_t offset; std::uint64_t next; };
    const Step steps[] = {
        {1099, 0, 0, 1100}, {1100, 0, 2, 1200}, {1500, 1, 0, 1600},  // a 10-pixel line every 500 ms
        {1650, 1, 2, 1700}, {2500, 0, 0, 2600},                      // after the last line, the first
    };
    for (const auto& s : steps) {
        box.scroll(s.now, synthetic_fonts());
        EXPECT_EQ(box.top_line, s.top) << s.now;
        EXPECT_EQ(box.scroll_offset, s.offset) << s.now;
        EXPECT_EQ(box.next_step_ms, s.next) << s.now;
    }
    // Nothing to scroll: the offset stays put however long the box is open.
    AboutBox empty{{}, 0, 0, 100};
    empty.scroll(1'000'000'000'000, synthetic_fonts());
    EXPECT_EQ(empty.scroll_offset, 0);
    EXPECT_EQ(empty.next_step_ms, 1'000'000'000'100u);
    // With the real credits font a 14-pixel line takes 700 ms.
    AboutBox real{{"a", "b"}, 0, 0, 100};
    real.scroll(699, vale_test_ui::real_fonts());
    EXPECT_EQ(real.top_line, 0u);
    real.scroll(700, vale_test_ui::real_fonts());
    EXPECT_EQ(real.top_line, 1u);
    EXPECT_EQ(real.scroll_offset, 0);
}

TEST(AboutBox, RowsFadeTowardBothEnds) {
    // One line fills every row: 19 rows of 10 from y 147 while y + 10 ≤ 337.
    const AboutBox one{{"ab"}, 0, 0, 0};
    const auto rows = about_rows(one, synthetic_fonts());
    ASSERT_EQ(rows.size(), 19u);
    const std::uint8_t fade[19] = {181, 179, 177, 205, 207, 21, 21, 21, 21, 21, 21, 21, 21, 21, 207, 205, 177, 179, 181};
    for (std::size_t j = 0; j < rows.size(); ++j) {
        EXPECT_EQ(rows[j], (AboutRow{0, 319 + (233 - 10) / 2, 147 + 10 * static_cast<std::int32_t>(j), fade[j]})) << j;
    }
    // Scrolled by 4: the first row (y 143) is above the window and left out;
    // the fade still counts it.
    const AboutBox scrolled{{"a", "bb", "c"}, 2, 4, 0};
    const auto moved = about_rows(scrolled, synthetic_fonts());
    ASSERT_EQ(moved.size(), 18u);
    EXPECT_EQ(moved[0], (AboutRow{0, 319 + (233 - 5) / 2, 153, 179}));
    EXPECT_EQ(moved[1].line, 1u);
    EXPECT_EQ(moved.back().y, 323);
    EXPECT_TRUE(about_rows(AboutBox{}, synthetic_fonts()).empty());
    BitmapFonts no_fonts;
    EXPECT_TRUE(about_rows(one, no_fonts).empty());
}

TEST(AboutBox, EmptyCreditsShowTheWindowAndOk) {
    const game_data::GameData no_data;
    FrameBuffer frame(640, 480);
    draw_about_box(AboutBox{}, frame, synthetic_fonts(), no_data);
    EXPECT_EQ(vale_test_ui::ink_box(frame, ABOUT_CREDITS_BACKGROUND), (Rect{319, 147, 233, 190}));
    // "OK" (10 wide) centred in (157, 357, 67, 64) with font 3.
    EXPECT_EQ(vale_test_ui::ink_box(frame, colour::WHITE), (Rect{185, 385, 9, 7}));
}

TEST(PageAdapter, Placement) {
    struct Case { std::uint32_t w, h; PagePlacement at; };
    const Case cases[] = {
        {640, 480, {0, 0, true}},  {800, 600, {80, 60, false}}, {641, 600, {0, 60, false}},
        {639, 479, {0, 0, false}}, {641, 481, {0, 0, false}},   {800, 481, {80, 0, false}},
        {700, 478, {30, -1, false}}, {600, 400, {-20, -40, false}}, {640, 482, {0, 1, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(page_placement(c.w, c.h), c.at) << c.w << " × " << c.h;
}

TEST(PageAdapter, PageSeesItsOwnCoordinatesAndTheContextIsRestored) {
    std::int32_t px = 100, py = 100;
    std::uint32_t lw = 800, lh = 600;
    FrameBuffer frame(800, 600);
    frame.set_pixel(85, 65, 33);
    frame.set_pixel(79, 59, 44);
    struct Seen { std::int32_t x, y; std::uint32_t w, h, fw, fh; std::uint8_t under; } seen{};
    draw_centred_page(frame, {px, py, lw, lh}, [&](FrameBuffer& page) {
        seen = {px, py, lw, lh, page.width, page.height, vale_test_ui::pixel(page, 5, 5)};
        page.set_pixel(0, 0, 9);
        page.set_pixel(639, 479, 10);
    });
    EXPECT_EQ(seen.x, 20);
    EXPECT_EQ(seen.y, 40);
    EXPECT_EQ(seen.w, 640u);
    EXPECT_EQ(seen.h, 480u);
    EXPECT_EQ(seen.fw, 640u);
    EXPECT_EQ(seen.under, 33);  // drawn over what the frame showed
    EXPECT_EQ(vale_test_ui::pixel(frame, 80, 60), 9);
    EXPECT_EQ(vale_test_ui::pixel(frame, 719, 539), 10);
    EXPECT_EQ(vale_test_ui::pixel(frame, 79, 59), 44);
    EXPECT_EQ(px, 100);
    EXPECT_EQ(py, 100);
    EXPECT_EQ(lw, 800u);
    EXPECT_EQ(lh, 600u);

    // Exactly 640 × 480: straight into the frame, nothing lent.
    FrameBuffer exact(640, 480);
    const FrameBuffer* drawn = nullptr;
    std::uint32_t lw2 = 640, lh2 = 480;
    draw_centred_page(exact, {px, py, lw2, lh2}, [&](FrameBuffer& page) {
        drawn = &page;
        EXPECT_EQ(px, 100);
    });
    EXPECT_EQ(drawn, &exact);

    // A smaller frame: the page's edges fall outside it.
    FrameBuffer small(600, 400);
    draw_centred_page(small, {px, py, lw, lh}, [&](FrameBuffer& page) {
        EXPECT_EQ(vale_test_ui::pixel(page, 0, 0), 0);
        page.fill_rect(0, 0, 640, 480, 7);
        EXPECT_EQ(px, 120);
    });
    EXPECT_EQ(vale_test_ui::count_colour(small, 7), small.pixels.size());
}

TEST(PageAdapter, ScopeRestoresHoweverTheDrawingEnds) {
    std::int32_t px = 5, py = 6;
    std::uint32_t lw = 1024, lh = 768;
    try {
        const PageScope scope({px, py, lw, lh}, page_placement(1024, 768));
        EXPECT_EQ(px, 5 - 192);
        EXPECT_EQ(py, 6 - 144);
        EXPECT_EQ(lw, 640u);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(px, 5);
    EXPECT_EQ(py, 6);
    EXPECT_EQ(lw, 1024u);
    EXPECT_EQ(lh, 768u);
}
