// The message box: its layout as a table of rectangles, the keys and points
// that answer it, and what its drawing marks.

#include <gtest/gtest.h>

#include <string>

#include "common/frame_probe.hpp"
#include "common/synthetic_font.hpp"
#include "vale_game/ui8/message_box.hpp"
#include "vale_game/ui8/text.hpp"

using namespace vale_game::ui8;
using vale_render::Rect;
using vale_test_ui::synthetic_fonts;
using B = MessageBoxButton;
using K = MessageBoxKind;

TEST(MessageBoxLayout, BoxAndButtons) {
    const std::string wide(60, 'a');  // 300 pixels in the synthetic font
    struct Case {
        std::string text;
        K kind;
        Rect area;
        Rect box;
        std::vector<std::int32_t> button_x;
        std::int32_t button_y;
    };
    const Case cases[] = {
        // A short Ok box is 99 wide with its button 12 in.
        {"ab", K::Ok, {0, 0, 640, 480}, {270, 205, 99, 69}, {282}, 239},
        {"ab", K::YesNo, {10, 20, 641, 481}, {239, 226, 182, 69}, {251, 334}, 260},
        {"ab", K::YesNoCancel, {0, 0, 640, 480}, {187, 205, 265, 69}, {199, 282, 365}, 239},
        {wide, K::YesNoCancel, {0, 0, 640, 480}, {158, 205, 324, 69}, {199, 282, 365}, 239},
        // Wider than the area: as wide as the area, from its left edge.
        {wide, K::Ok, {0, 0, 200, 100}, {0, 15, 200, 69}, {62}, 49},
        // Three lines: 3 × 10 + 59 high, the buttons 54 down.
        {"a|bb|c", K::Ok, {0, 0, 640, 480}, {270, 195, 99, 89}, {282}, 249},
        // A box larger than the area: halvings truncate toward zero.
        {"ab", K::Ok, {0, 0, 50, 30}, {0, -19, 50, 69}, {-12}, 15},
    };
    for (const auto& c : cases) {
        const MessageBox<int> box{c.text, c.kind, 0};
        const auto layout = box.layout(c.area, synthetic_fonts());
        EXPECT_EQ(layout.box, c.box) << c.text.size() << " " << int(c.kind);
        ASSERT_EQ(layout.buttons.size(), c.button_x.size());
        for (std::size_t i = 0; i < c.button_x.size(); ++i) {
            EXPECT_EQ(layout.buttons[i].rect, (Rect{c.button_x[i], c.button_y, 75, 23})) << i;
            EXPECT_EQ(layout.buttons[i].button, buttons_of(c.kind)[i]);
        }
    }
}

TEST(MessageBoxLayout, WithTheRealDialogFont) {
    const MessageBox<int> box{"one|two|three", K::Ok, 0};
    const auto layout = box.layout({0, 0, 640, 480}, vale_test_ui::real_fonts());
    EXPECT_EQ(layout.box.height, 3 * 15 + 59);
    EXPECT_EQ(layout.buttons[0].rect.y, layout.box.y + 69);
}

TEST(MessageBoxInput, KeysChooseButtons) {
    struct Case { K kind; std::int32_t code; B button; };
    const Case cases[] = {
        {K::Ok, 13, B::Ok},          {K::Ok, 10, B::Ok},          {K::Ok, 27, B::Ok},
        {K::Ok, 'o', B::Ok},         {K::Ok, 'O', B::Ok},         {K::Ok, 'y', B::None},
        {K::YesNo, 13, B::Yes},      {K::YesNo, 'N', B::No},      {K::YesNo, 'n', B::No},
        {K::YesNo, 27, B::No},       {K::YesNo, 'c', B::None},    {K::YesNo, 'Y', B::Yes},
        {K::YesNoCancel, 27, B::Cancel}, {K::YesNoCancel, 'C', B::Cancel}, {K::YesNoCancel, 'o', B::None},
        {K::YesNoCancel, 0, B::None},    {K::YesNoCancel, 'y' + 256, B::None}, {K::YesNo, 8, B::None},
    };
    for (const auto& c : cases) {
        const MessageBox<int> box{"?", c.kind, 0};
        EXPECT_EQ(box.key_to_button(c.code), c.button) << int(c.kind) << " " << c.code;
    }
}

TEST(MessageBoxInput, PointsHitButtons) {
    // YesNo "ab" in 640 × 480: Yes at (241, 239), No at (324, 239), 75 × 23 each.
    const MessageBox<std::string> box{"ab", K::YesNo, "payload"};
    struct Case { std::int32_t x, y; B button; };
    const Case cases[] = {
        {241, 239, B::Yes}, {315, 261, B::Yes},
        {316, 239, B::None}, {323, 250, B::None},  // the gap between the buttons
        {324, 250, B::No},  {398, 261, B::No},    {399, 250, B::None},
        {240, 239, B::None}, {241, 238, B::None},  // the default button's outline ring
        {241, 262, B::None}, {0, 0, B::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(box.button_at({0, 0, 640, 480}, synthetic_fonts(), c.x, c.y), c.button) << c.x << "," << c.y;
    }
}

TEST(MessageBoxDraw, RaisedBoxDefaultRingAndCentredText) {
    vale_render::FrameBuffer frame(200, 100);
    frame.fill_rect(0, 0, 200, 100, 9);
    const MessageBox<int> box{"ab", K::YesNo, 0};
    box.draw(frame, synthetic_fonts());
    const auto layout = box.layout({0, 0, 200, 100}, synthetic_fonts());
    const auto& b = layout.box;
    const auto px = [&](std::int32_t x, std::int32_t y) { return vale_test_ui::pixel(frame, x, y); };
    EXPECT_EQ(px(b.x, b.y), colour::WHITE);
    EXPECT_EQ(px(b.x + b.width - 1, b.y + b.height - 1), colour::BLACK);
    EXPECT_EQ(px(b.x - 1, b.y), 9);
    const auto& yes = layout.buttons[0].rect;
    const auto& no = layout.buttons[1].rect;
    EXPECT_EQ(px(yes.x - 1, yes.y - 1), colour::BLACK);  // ring around the default
    EXPECT_EQ(px(no.x - 1, no.y - 1), colour::FACE);     // none around the other
    EXPECT_EQ(px(yes.x, yes.y), colour::WHITE);
    // "ab" centred in (x + 12, y + 10, w − 24, h − 47): 10 wide, one line of 10.
    const Rect label{b.x + 12, b.y + 10, b.width - 24, b.height - 47};
    const std::int32_t tx = label.x + (label.width - 10) / 2;
    const std::int32_t ty = label.y + (label.height - 10) / 2 + 1;
    EXPECT_EQ(px(tx, ty), colour::BLACK);
    EXPECT_EQ(px(tx - 1, ty), colour::FACE);
    // "Yes" (15 wide) centred in its button.
    EXPECT_EQ(px(yes.x + 30, yes.y + 7), colour::BLACK);
    EXPECT_EQ(px(yes.x + 29, yes.y + 7), colour::FACE);
}
