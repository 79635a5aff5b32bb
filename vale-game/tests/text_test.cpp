// The 8-bit text kit with the synthetic font: measuring, placing and drawing
// text, the word layouts, raised boxes and outlines, money and dates.

#include <gtest/gtest.h>

#include <climits>

#include "common/frame_probe.hpp"
#include "common/synthetic_font.hpp"
#include "vale_game/ui8/text.hpp"

using namespace vale_game::ui8;
using vale_render::FrameBuffer;
using vale_test_ui::ink_box;
using vale_test_ui::spell;
using vale_test_ui::synthetic_fonts;

namespace {
const BitmapFonts& fonts() { return synthetic_fonts(); }
}  // namespace

TEST(TextWidth, SumsAdvancesWithTheFallback) {
    struct Case { const char* text; std::uint8_t font; std::int32_t width; };
    const Case cases[] = {
        {"", 1, 0},
        {"ab", 1, 10},
        {"a b", 1, 13},
        {"i", 1, 2},
        {"q", 1, 6},                // missing: measured as "?"
        {"\u00e9", 1, 5},           // é is held
        {"\u2019", 1, 6},           // beyond U+00FF
        {"\u0085", 1, 6},           // U+0080..U+009F are never held
        {"a\xff" "b", 1, 16},       // a stray byte reads as U+FFFD
        {"ab", 9, 0},               // no font 9
    };
    for (const auto& c : cases) EXPECT_EQ(text_width(fonts(), c.font, c.text), c.width) << c.text;
}

// Letters advance 5, a space 3: " (5)" is 18 wide.
TEST(FitTextKeepingTail, TheHeadGivesWayByWholeCharacters) {
    struct Case { const char* head; const char* tail; std::uint8_t font; std::int32_t width; const char* line; };
    const Case cases[] = {
        {"ab cd", " (5)", 1, 41, "ab cd (5)"},          // fits exactly
        {"ab cd", " (5)", 1, 40, "ab c (5)"},           // one letter short
        {"ab cd", " (5)", 1, 35, "ab (5)"},             // the blank before the cut goes too
        {"ab cd", " (5)", 1, 20, " (5)"},               // no whole letter fits
        {"ab", " (12345)", 1, 20, " (12345)"},          // the tail alone overruns and stays whole
        {"\u00e9\u00e9", " (5)", 1, 27, "\u00e9 (5)"},  // a two-byte letter goes whole
        {"abc", "", 1, 12, "ab"},
        {"ab cd", " (5)", 9, 0, "ab cd (5)"},           // no font 9: nothing has a width
    };
    for (const auto& c : cases)
        EXPECT_EQ(fit_text_keeping_tail(fonts(), c.font, c.head, c.tail, c.width), c.line) << c.head << " / " << c.width;
}

TEST(DrawText, GlyphsStandOnTheBaseline) {
    struct Case { const char* text; std::int32_t x, y; vale_render::Rect ink; std::size_t pixels; };
    const Case cases[] = {
        {"ab", 10, 20, {10, 21, 9, 7}, 56},   // baseline 28, each block 4 × 7, pen moves 5
        {"g", 0, 0, {0, 3, 4, 7}, 28},        // reaches 2 below the baseline
        {"j", 5, 0, {4, 1, 4, 7}, 28},        // starts one left of the pen
        {"q", 0, 0, {0, 0, 4, 8}, 32},        // the "?" block
        {"a a", 0, 0, {0, 1, 12, 7}, 56},     // space: advance only
        {"ab", -6, -3, {0, 0, 3, 5}, 15},     // cut at the frame's edges
        {"ab", 37, 37, {37, 38, 3, 2}, 6},
    };
    for (const auto& c : cases) {
        FrameBuffer frame(40, 40);
        draw_text(frame, fonts(), 1, c.x, c.y, c.text, 5);
        EXPECT_EQ(ink_box(frame, 5), c.ink) << c.text << " at " << c.x << "," << c.y;
        EXPECT_EQ(vale_test_ui::count_colour(frame, 5), c.pixels) << c.text;
    }
    FrameBuffer frame(40, 40);
    draw_text(frame, fonts(), 9, 0, 0, "ab", 5);
    draw_text(frame, fonts(), 1, -1000, INT32_MAX, "ab", 5);
    EXPECT_EQ(vale_test_ui::count_colour(frame, 5), 0u);
}

// A list's column cuts its text short, inside a glyph too.
TEST(DrawText, ClippedTextStopsBeforeTheRightEdge) {
    struct Case { std::int32_t clip_right; vale_render::Rect ink; std::size_t pixels; };
    const Case cases[] = {
        {12, {10, 21, 2, 7}, 14},        // inside the first block
        {17, {10, 21, 7, 7}, 42},        // the first whole, two columns of the second
        {100, {10, 21, 9, 7}, 56},       // beyond the frame: the frame's edge holds
        {10, {0, 0, 0, 0}, 0},           // at the pen
        {INT32_MIN, {0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        FrameBuffer frame(40, 40);
        vale_game::ui8::draw_text_clipped(frame, fonts(), 1, 10, 20, "ab", 5, c.clip_right);
        EXPECT_EQ(vale_test_ui::count_colour(frame, 5), c.pixels) << c.clip_right;
        if (c.pixels) {
            EXPECT_EQ(ink_box(frame, 5), c.ink) << c.clip_right;
        }
    }
}

TEST(Label, LinesAreAlignedInTheRectangle) {
    struct Case {
        const char* text;
        vale_render::Rect rect;
        std::uint8_t h_align, v_align;
        std::vector<PlacedLine> lines;
    };
    const Case cases[] = {
        // Two bars in a row make an empty middle line, counted in the centring.
        {"ab||c", {10, 20, 100, 50}, ALIGN_CENTRE, ALIGN_CENTRE, {{"ab", 55, 30}, {"", 60, 40}, {"c", 57, 50}}},
        {"", {10, 20, 100, 50}, ALIGN_START, ALIGN_START, {{"", 12, 22}}},
        {"a|", {0, 0, 100, 50}, ALIGN_START, ALIGN_START, {{"a", 2, 2}, {"", 2, 12}}},
        {"ab|c", {0, 0, 100, 50}, ALIGN_END, ALIGN_END, {{"ab", 88, 28}, {"c", 93, 38}}},
        // Wider than the rectangle and centred: starts left of it, halves
        // rounded toward negative infinity.
        {"abcde", {0, 0, 10, 21}, ALIGN_CENTRE, ALIGN_CENTRE, {{"abcde", -8, 5}}},
        {"ab", {0, 0, 10, 5}, ALIGN_START, ALIGN_CENTRE, {{"ab", 2, -3}}},
    };
    for (const auto& c : cases) {
        const Label label{c.rect, c.text, 1, 1, c.h_align, c.v_align, false};
        EXPECT_EQ(split_label_lines(label, fonts()), c.lines) << c.text;
    }
    // Rectangles at the ends of the coordinate range place lines without
    // overflowing; nothing of them lands in the frame.
    FrameBuffer frame(20, 20);
    for (const std::uint8_t align : {ALIGN_START, ALIGN_CENTRE, ALIGN_END}) {
        draw_label(frame, {{INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX}, "ab|c", 5, 1, align, align, true}, fonts());
        draw_label(frame, {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN}, "ab|c", 5, 1, align, align, true}, fonts());
        draw_text_block({{INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}, "ab cd|e", INT32_MAX, 5, 1, align, align, true}, frame, fonts());
    }
    EXPECT_EQ(vale_test_ui::count_colour(frame, 5), 0u);
}

TEST(Label, ShadowLiesOnePixelUpAndLeft) {
    FrameBuffer frame(30, 30);
    frame.fill_rect(0, 0, 30, 30, 9);
    draw_label(frame, {{10, 10, 100, 30}, "a", 5, 1, ALIGN_START, ALIGN_START, true}, fonts());
    // Text block at x 12..15, y 13..19; the shadow at x 11..14, y 12..18.
    EXPECT_EQ(ink_box(frame, 5), (vale_render::Rect{12, 13, 4, 7}));
    EXPECT_EQ(ink_box(frame, 0), (vale_render::Rect{11, 12, 4, 7}));
    EXPECT_EQ(vale_test_ui::count_colour(frame, 0), 4u + 6u);  // the shadow's top row and left column show
}

TEST(LayoutTextLines, GreedyWrap) {
    struct Case { const char* paragraph; std::int32_t width; std::vector<std::string> lines; };
    const Case cases[] = {
        {"ab cd ef", 23, {"ab cd", "ef"}},
        {"ab cd ef", 22, {"ab", "cd", "ef"}},
        {"ab cd", 0, {"ab", "cd"}},
        // Leading empty words join the first real word even at width 0.
        {"  ab cd", 0, {"  ab", "cd"}},
        {"abcdefgh", 10, {"abcdefgh"}},
        {"ab abcdefgh cd", 10, {"ab", "abcdefgh", "cd"}},
        {"", 50, {""}},
        {"ab  cd", 100, {"ab  cd"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout_text_lines(fonts(), 1, c.paragraph, c.width), c.lines) << c.paragraph << " / " << c.width;
    }
}

TEST(TextBlock, ParagraphsWrapAndEmptyOnesTakeALine) {
    TextBox box;
    box.rect = {0, 0, 27, 100};
    box.text = "ab cd ef|";
    box.font = 1;
    box.wrap = true;
    box.line_spacing = 3;
    EXPECT_EQ(text_block_lines(box, fonts()),
              (std::vector<PlacedLine>{{"ab cd", 2, 2}, {"ef", 2, 15}, {"", 2, 28}}));
    box.wrap = false;
    box.v_align = ALIGN_CENTRE;
    box.h_align = ALIGN_END;
    // Two lines of pitch 13 centred in 100.
    EXPECT_EQ(text_block_lines(box, fonts()), (std::vector<PlacedLine>{{"ab cd ef", -11, 37}, {"", 25, 50}}));
    box.v_align = ALIGN_END;
    EXPECT_EQ(text_block_lines(box, fonts())[0].y, 100 - 26 - 2);
}

TEST(TextBlock, LinesPastTheCoordinateRangeStayOutOfTheFrame) {
    // A pitch of 2^31 puts the third line 2^32 below the first: it must not
    // come round to the first line's place.
    TextBox box;
    box.rect = {0, 0, 40, 40};
    box.text = "a|b|q";  // "q" draws as the taller "?" block
    box.font = 1;
    box.colour = 5;
    box.line_spacing = INT32_MAX - fonts().line_height(1) + 1;
    FrameBuffer frame(40, 40);
    draw_text_block(box, frame, fonts());
    FrameBuffer first_only(40, 40);
    draw_text(first_only, fonts(), 1, 2, 2, "a", 5);
    EXPECT_EQ(frame.pixels, first_only.pixels);
    const auto lines = text_block_lines(box, fonts());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].y, INT32_MAX);

    // Lines that a negative pitch moves up past the range stay above the frame.
    box.line_spacing = INT32_MIN;
    box.rect = {0, 10, 40, 40};
    FrameBuffer up(40, 40);
    draw_text_block(box, up, fonts());
    FrameBuffer top_only(40, 40);
    draw_text(top_only, fonts(), 1, 2, 12, "a", 5);
    EXPECT_EQ(up.pixels, top_only.pixels);
}

TEST(WrappedText, WordsAndLinks) {
    using S = std::vector<TextSegment>;
    struct Case { S segments; std::vector<PlacedWord> words; };
    const vale_render::Rect rect{0, 0, 40, 100};  // words run from x 4 to 36
    const Case cases[] = {
        {S{{"ab cd", 0}, {"link me", 7}, {" ef", 0}},
         {{"ab", 4, 4, 10, 10, 0}, {"cd", 17, 4, 10, 10, 0}, {"link me", 4, 14, 30, 10, 7}, {"ef", 4, 24, 10, 10, 0}}},
        // Never a break before the first entry of a line.
        {S{{"abcdefgh", 0}}, {{"abcdefgh", 4, 4, 40, 10, 0}}},
        // A link right after a word: no gap; white space that ends a segment counts.
        {S{{"ab", 0}, {"cd", 3}}, {{"ab", 4, 4, 10, 10, 0}, {"cd", 14, 4, 10, 10, 3}}},
        {S{{"ab ", 0}, {"cd", 0}}, {{"ab", 4, 4, 10, 10, 0}, {"cd", 17, 4, 10, 10, 0}}},
        // A link clears the space before what follows it.
        {S{{"cd", 3}, {"ab", 0}}, {{"cd", 4, 4, 10, 10, 3}, {"ab", 14, 4, 10, 10, 0}}},
        // No-break space and next-line split words too.
        {S{{"ab\u00a0cd\u0085ef", 0}}, {{"ab", 4, 4, 10, 10, 0}, {"cd", 17, 4, 10, 10, 0}, {"ef", 4, 14, 10, 10, 0}}},
        {S{{"  \t ", 0}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(draw_wrapped_text(fonts(), c.segments, rect), c.words);
}

TEST(TextRgba, WritesPixelsInsideThePicture) {
    constexpr std::uint32_t W = 20, H = 12;
    std::vector<std::uint8_t> pixels(W * H * 4, 0);
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        const std::size_t i = (y * W + x) * 4;
        return std::uint32_t(pixels[i]) | std::uint32_t(pixels[i + 1]) << 8 | std::uint32_t(pixels[i + 2]) << 16 |
               std::uint32_t(pixels[i + 3]) << 24;
    };
    draw_text_rgba(pixels, W, H, fonts(), 1, 1, 1, "a", 0xAABBCCDDu, 0x11223344u);
    EXPECT_EQ(pixels[(2 * W + 1) * 4], 0xDD);  // red in the lowest byte
    EXPECT_EQ(at(1, 2), 0xAABBCCDDu);
    EXPECT_EQ(at(4, 8), 0xAABBCCDDu);
    EXPECT_EQ(at(5, 1), 0x11223344u);   // background over the advance and line height
    EXPECT_EQ(at(1, 10), 0x11223344u);
    EXPECT_EQ(at(6, 1), 0u);
    EXPECT_EQ(at(1, 11), 0u);
    EXPECT_EQ(at(0, 0), 0u);

    // Only the bytes given are written, whatever the stated size.
    std::vector<std::uint8_t> short_pixels(W * 3 * 4 + 2, 0);
    draw_text_rgba(short_pixels, W, H, fonts(), 1, -2, 0, "abcdefgh", 0xFFFFFFFFu, 0x01010101u);
    EXPECT_EQ(short_pixels[W * 3 * 4], 0);
    EXPECT_EQ(short_pixels[0], 0x01);
    // An empty text has no background.
    std::vector<std::uint8_t> empty(W * H * 4, 0);
    draw_text_rgba(empty, W, H, fonts(), 1, 0, 0, "", 1, 2);
    EXPECT_EQ(std::count(empty.begin(), empty.end(), 0), static_cast<std::ptrdiff_t>(empty.size()));
}

TEST(Boxes, BevelAndOutline) {
    const std::map<std::uint8_t, char> names = {{9, '.'}, {255, 'W'}, {0, 'B'}, {7, 'F'}, {248, 'S'}, {3, '3'}};
    FrameBuffer frame(10, 10);
    frame.fill_rect(0, 0, 10, 10, 9);
    draw_bevel_box(frame, {1, 1, 6, 5});
    EXPECT_EQ(spell(frame, {0, 0, 8, 7}, names), (std::vector<std::string>{
                                                     "........",
                                                     ".WWWWWB.",
                                                     ".WFFFSB.",
                                                     ".WFFFSB.",
                                                     ".WSSSSB.",
                                                     ".BBBBBB.",
                                                     "........",
                                                 }));
    frame.fill_rect(0, 0, 10, 10, 9);
    draw_rect_outline(frame, {1, 1, 4, 3}, 3);
    draw_rect_outline(frame, {7, 7, 0, 2}, 3);
    draw_rect_outline(frame, {-3, 8, 20, 20}, 3);  // cut at the frame's edges
    EXPECT_EQ(spell(frame, {0, 0, 10, 10}, names), (std::vector<std::string>{
                                                       "..........",
                                                       ".3333.....",
                                                       ".3..3.....",
                                                       ".3333.....",
                                                       "..........",
                                                       "..........",
                                                       "..........",
                                                       "..........",
                                                       "3333333333",
                                                       "..........",
                                                   }));
    // Boxes far outside the frame draw nothing and do not fail.
    draw_bevel_box(frame, {INT32_MIN / 2, INT32_MAX / 2, 100, 100});
}

TEST(Money, GroupsOfThree) {
    struct Case { vale_sim::Money amount; const char* text; };
    const Case cases[] = {{0, "$0"},         {999, "$999"},           {1000, "$1,000"},     {100000, "$100,000"},
                          {1234567, "$1,234,567"}, {-1500, "$-1,500"}, {-1, "$-1"},
                          {INT32_MIN, "$-2,147,483,648"}, {INT32_MAX, "$2,147,483,647"}};
    for (const auto& c : cases) EXPECT_EQ(format_money(c.amount), c.text);
}

TEST(DatePanel, DateTextAndSeason) {
    struct Case { std::uint32_t step; const char* date; std::uint32_t season; };
    const Case cases[] = {{0, "Jan '00", 63},  {9, "Mar '00", 63},  {10, "Mar '00", 60}, {21, "Jun '00", 60},
                          {22, "Jun '00", 61}, {33, "Sep '00", 61}, {34, "Sep '00", 62}, {45, "Dec '00", 62},
                          {46, "Dec '00", 63}, {47, "Dec '00", 63}, {104, "Mar '02", 63}, {48 * 123, "Jan '123", 63}};
    for (const auto& c : cases) {
        EXPECT_EQ(date_text(c.step), c.date) << c.step;
        EXPECT_EQ(season_sprite(c.step), c.season) << c.step;
    }
}

TEST(DatePanel, TwoRightAlignedLabels) {
    const game_data::GameData no_data;
    FrameBuffer frame(200, 100);
    draw_date_panel(frame, fonts(), no_data, 0, 15000, 20, 30);
    // "Jan '00" (33 wide) right-aligned in (59, 40, 66, 15): x 90, top 42;
    // "$15,000" (35 wide) in (59, 55, 66, 16): x 88, top 58. Ink starts one
    // row below the line's top.
    EXPECT_EQ(ink_box(frame, colour::DATE_TEXT), (vale_render::Rect{88, 43, 34, 23}));
    EXPECT_EQ(vale_test_ui::pixel(frame, 90, 43), colour::DATE_TEXT);
    EXPECT_EQ(vale_test_ui::pixel(frame, 89, 43), 0);
    EXPECT_EQ(vale_test_ui::pixel(frame, 88, 59), colour::DATE_TEXT);
}
