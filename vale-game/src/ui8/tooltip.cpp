/*
 * Places a one-line tooltip above or below its anchor, keeps it inside the frame and paints it.
 * tooltip_box decides the rectangle, which draw_tooltip fills before writing the text two pixels
 * in. A tooltip that is dismissed or has no text gets no box, and nothing is painted.
 */
#include "vale_game/ui8/tooltip.hpp"

#include <algorithm>

#include "vale_game/ui8/text.hpp"

namespace vale_game::ui8 {

std::optional<vale_render::Rect> tooltip_box(const Tooltip& tooltip, std::uint32_t frame_width,
                                             std::uint32_t frame_height, const BitmapFonts& fonts) {
    if (!tooltip.text || tooltip.dismissed) return std::nullopt;
    const std::int64_t w = frame_width, h = frame_height;
    const std::int64_t tw = text_width(fonts, FONT_TOOLTIP, *tooltip.text);
    const std::int64_t lh = fonts.line_height(FONT_TOOLTIP);
    const auto& a = tooltip.anchor;

    // Centred on the anchor: x = 100, width 30 and a 50 pixel text give 100 + 15 - 27 = 88.
    std::int64_t x = static_cast<std::int64_t>(a.x) + a.width / 2 - (tw + 4) / 2;
    x = std::min(x, w - tw - 5);
    // Comes after the right-hand limit, so a text wider than the frame starts at 0 and loses its
    // end.
    if (x < 1) x = 0;
    std::int64_t y = tooltip.above ? static_cast<std::int64_t>(a.y) - 19 : static_cast<std::int64_t>(a.y) + a.height + 5;
    y = std::min(y, h - lh - 5);
    if (y < 1) y = 0;
    const std::int64_t box_w = std::max<std::int64_t>(std::min(x + tw + 4, w) - x, 0);
    const std::int64_t box_h = std::max<std::int64_t>(std::min(y + lh + 4, h) - y, 0);
    return vale_render::Rect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                             static_cast<std::int32_t>(box_w), static_cast<std::int32_t>(box_h)};
}

void draw_tooltip(const Tooltip& tooltip, vale_render::FrameBuffer& frame, const BitmapFonts& fonts) {
    const auto box = tooltip_box(tooltip, frame.width, frame.height, fonts);
    if (!box) return;
    frame.fill_rect(box->x, box->y, static_cast<std::uint32_t>(box->width), static_cast<std::uint32_t>(box->height),
                    colour::WHITE);
    draw_text(frame, fonts, FONT_TOOLTIP, box->x + 2, box->y + 2, *tooltip.text, colour::BLACK);
}

}  // namespace vale_game::ui8
