/*
 * Sizes, paints and answers a modal-style question box with one to three buttons. Everything rests
 * on message_box_layout, which is recomputed from the text, kind and area on each call; no state
 * is kept between drawing and hit testing. The button order from buttons_of also decides the
 * keyboard: the first button answers Enter and the last answers Escape.
 */
#include "vale_game/ui8/message_box.hpp"

#include <algorithm>

#include "vale_game/ui8/text.hpp"

namespace vale_game::ui8 {

namespace {

// The order matters: the two-button box takes the first two entries, and the ends of the list
// serve as the Enter and Escape answers.
constexpr std::array<MessageBoxButton, 3> BUTTON_ORDER = {MessageBoxButton::Yes, MessageBoxButton::No,
                                                          MessageBoxButton::Cancel};
constexpr std::array<MessageBoxButton, 1> OK_ONLY = {MessageBoxButton::Ok};
constexpr std::int32_t KEY_ESCAPE = 27;
constexpr std::int32_t KEY_ENTER = 13;
constexpr std::int32_t KEY_LINE_FEED = 10;

// The pieces are views into the given text, which must outlive them. There is at least one piece:
// empty text gives one empty line, and a break at the end adds an empty last line.
std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t bar; (bar = text.find(LINE_BREAK, start)) != std::string_view::npos; start = bar + 1) {
        lines.push_back(text.substr(start, bar - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

// Each real button needs a non-empty label, because the key lookup takes its first character
// without checking.
std::string_view button_label(MessageBoxButton button) {
    switch (button) {
        case MessageBoxButton::Ok: return "OK";
        case MessageBoxButton::Yes: return "Yes";
        case MessageBoxButton::No: return "No";
        case MessageBoxButton::Cancel: return "Cancel";
        case MessageBoxButton::None: break;
    }
    return "";
}

// The spans point at constants with static lifetime, so callers may keep them. None of them is
// empty, which the key lookup relies on.
std::span<const MessageBoxButton> buttons_of(MessageBoxKind kind) {
    switch (kind) {
        case MessageBoxKind::YesNo: return std::span(BUTTON_ORDER).first(2);
        case MessageBoxKind::YesNoCancel: return BUTTON_ORDER;
        case MessageBoxKind::Ok: break;
    }
    return OK_ONLY;
}

MessageBoxLayout message_box_layout(std::string_view text, MessageBoxKind kind, vale_render::Rect area,
                                    const BitmapFonts& fonts) {
    const auto lines = split(text);
    std::int32_t widest = 0;
    for (const auto line : lines) widest = std::max(widest, text_width(fonts, FONT_DIALOG, line));
    const std::int64_t text_height = static_cast<std::int64_t>(lines.size()) * fonts.line_height(FONT_DIALOG);
    const auto buttons = buttons_of(kind);
    const std::int64_t nb = static_cast<std::int64_t>(buttons.size());

    // The box is as wide as its text plus 12 pixels a side or its button row, whichever is larger,
    // but no wider than the area. For a single button, text 200 wide gives 224, while text 40 wide
    // gives the minimum of 99.
    const std::int64_t w = std::min<std::int64_t>(std::max<std::int64_t>(99 + MESSAGE_BUTTON_PITCH * (nb - 1),
                                                                          static_cast<std::int64_t>(widest) + 24),
                                                  area.width);
    // Two lines of 14 pixels make 28, so the box is 87 high and its buttons start 52 below its
    // top.
    const std::int64_t h = text_height + 59;
    MessageBoxLayout layout;
    layout.box = {static_cast<std::int32_t>(area.x + (area.width - w) / 2),
                  static_cast<std::int32_t>(area.y + (area.height - h) / 2), static_cast<std::int32_t>(w),
                  static_cast<std::int32_t>(h)};
    // A pitch covers a button and the gap after it. The 8 takes off the gap behind the last
    // button, so that the visible row is centred rather than the row plus a gap.
    const std::int64_t first_x = layout.box.x + (w - MESSAGE_BUTTON_PITCH * nb + 8) / 2;
    const auto button_y = static_cast<std::int32_t>(layout.box.y + text_height + 24);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        layout.buttons.push_back({{static_cast<std::int32_t>(first_x + MESSAGE_BUTTON_PITCH * static_cast<std::int64_t>(i)),
                                   button_y, MESSAGE_BUTTON_WIDTH, MESSAGE_BUTTON_HEIGHT},
                                  buttons[i]});
    }
    return layout;
}

void draw_message_box(std::string_view text, MessageBoxKind kind, vale_render::FrameBuffer& frame,
                      const BitmapFonts& fonts) {
    // Centred on the whole frame, so message_box_button_at finds the painted buttons only when
    // given this same area.
    const vale_render::Rect area{0, 0, static_cast<std::int32_t>(frame.width), static_cast<std::int32_t>(frame.height)};
    const auto layout = message_box_layout(text, kind, area, fonts);
    const auto& box = layout.box;
    draw_bevel_box(frame, box);
    draw_label(frame,
               {{box.x + 12, box.y + 10, box.width - 24, box.height - 47}, std::string(text), colour::BLACK, FONT_DIALOG,
                ALIGN_CENTRE, ALIGN_CENTRE, false},
               fonts);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const auto& r = layout.buttons[i].rect;
        draw_bevel_box(frame, r);
        // The default button, the one Enter chooses, is ringed.
        if (i == 0) draw_rect_outline(frame, {r.x - 1, r.y - 1, r.width + 2, r.height + 2}, colour::BLACK);
        draw_label(frame,
                   {r, std::string(button_label(layout.buttons[i].button)), colour::BLACK, FONT_DIALOG, ALIGN_CENTRE,
                    ALIGN_CENTRE, false},
                   fonts);
    }
}

MessageBoxButton message_box_button_at(std::string_view text, MessageBoxKind kind, vale_render::Rect area,
                                       const BitmapFonts& fonts, std::int32_t x, std::int32_t y) {
    for (const auto& b : message_box_layout(text, kind, area, fonts).buttons) {
        // Widened before subtracting, so extreme pointer positions cannot overflow.
        const std::int64_t dx = static_cast<std::int64_t>(x) - b.rect.x;
        const std::int64_t dy = static_cast<std::int64_t>(y) - b.rect.y;
        if (dx >= 0 && dx < MESSAGE_BUTTON_WIDTH && dy >= 0 && dy < MESSAGE_BUTTON_HEIGHT) return b.button;
    }
    return MessageBoxButton::None;
}

// Enter and Escape are settled first, then the code is compared with the first letter of each
// label, ignoring case. This needs distinct first letters within a box.
MessageBoxButton message_box_key_to_button(MessageBoxKind kind, std::int32_t code) {
    const auto buttons = buttons_of(kind);
    if (code == KEY_ENTER || code == KEY_LINE_FEED) return buttons.front();
    // Escape means Cancel with three buttons, No with two, and OK when that is the only one.
    if (code == KEY_ESCAPE) return buttons.back();
    // For example, N is 78 and becomes 110, which matches the lowered first letter of No. A letter
    // whose button is not in this box, such as C in a Yes and No box, gives None.
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    for (const auto button : buttons) {
        const char first = button_label(button).front();
        if (code == (first >= 'A' && first <= 'Z' ? first + ('a' - 'A') : first)) return button;
    }
    return MessageBoxButton::None;
}

}  // namespace vale_game::ui8
