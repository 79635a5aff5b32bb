/*
 * Runs a credits box whose lines creep upward in an endless loop. Opening it reads the lines and
 * schedules the first step, scroll advances the position as time passes, and about_rows turns that
 * position into placed, shaded rows for draw_about_box to paint beside the picture. The position
 * is the pair top_line and scroll_offset: the topmost line, and how many pixels of it have already
 * slid above the window. Without credits the lines stay empty, and the box still opens and draws.
 */
#include "vale_game/ui8/about_box.hpp"

#include "vale_formats/text_resources.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_render/spans.hpp"

namespace vale_game::ui8 {

namespace {
constexpr std::uint32_t CREDITS_ID = 0;
constexpr std::int32_t WINDOW_BOTTOM = ABOUT_CREDITS_WINDOW.y + ABOUT_CREDITS_WINDOW.height;
}  // namespace

AboutBox AboutBox::open(const game_data::GameData& data, std::uint64_t now_ms) {
    AboutBox box;
    if (const auto bytes = data.resource(vale_formats::ResourceType::CallText, CREDITS_ID)) {
        if (auto credits = vale_formats::Credits::parse_bytes(*bytes)) box.lines = std::move(credits->lines);
    }
    box.next_step_ms = now_ms + ABOUT_STEP_MS;
    return box;
}

void AboutBox::scroll(std::uint64_t now_ms, const BitmapFonts& fonts) {
    if (now_ms < next_step_ms) return;
    const std::int32_t lh = fonts.line_height(FONT_TOOLTIP);
    if (lines.empty() || lh <= 0) {
        // Without credits (or a font to measure them) nothing moves: the due
        // steps are only counted, and the offset cannot grow without bound
        // however long the box stays open.
        next_step_ms += ((now_ms - next_step_ms) / ABOUT_STEP_MS + 1) * ABOUT_STEP_MS;
        return;
    }
    // Late calls catch up one step at a time, so the speed does not depend on how often this is
    // called.
    while (now_ms >= next_step_ms) {
        scroll_offset += ABOUT_STEP_PIXELS;
        if (scroll_offset >= lh) {
            top_line = (top_line + 1) % lines.size();
            // Subtracting keeps the pixels beyond the line height; resetting to 0 would make the
            // text jerk back at each line change.
            scroll_offset -= lh;
        }
        next_step_ms += ABOUT_STEP_MS;
    }
}

std::vector<AboutRow> about_rows(const AboutBox& box, const BitmapFonts& fonts) {
    const std::int32_t lh = fonts.line_height(FONT_TOOLTIP);
    std::vector<AboutRow> rows;
    if (box.lines.empty() || lh <= 0) return rows;
    const std::size_t n_lines = box.lines.size();
    std::vector<std::pair<std::size_t, std::int32_t>> all;
    std::size_t line = box.top_line % n_lines;
    std::int32_t y = ABOUT_CREDITS_WINDOW.y - box.scroll_offset;
    all.emplace_back(line, y);
    // The first row is listed even when partly above the window; later ones only if they fit
    // whole. A short list of credits wraps and repeats. The loop ends only because lh is positive,
    // as checked above.
    for (;;) {
        y += lh;
        if (y + lh > WINDOW_BOTTOM) break;
        line = (line + 1) % n_lines;
        all.emplace_back(line, y);
    }
    const std::size_t n = all.size();
    for (std::size_t j = 0; j < n; ++j) {
        const auto [index, row_y] = all[j];
        // A row cut by the top edge is not drawn but still counts in n. With 5 rows and the first
        // one cut, the drawn rows have distances 1, 2, 1, 0 to the nearer end, and that distance
        // picks the fade colour.
        if (row_y <= ABOUT_CREDITS_WINDOW.y - 1) continue;
        const std::size_t d = std::min(j, n - 1 - j);
        const std::uint8_t c = d < std::size(ABOUT_FADE) ? ABOUT_FADE[d] : ABOUT_CREDITS_COLOUR;
        const std::int32_t x = ABOUT_CREDITS_WINDOW.x +
                               (ABOUT_CREDITS_WINDOW.width - text_width(fonts, FONT_TOOLTIP, box.lines[index])) / 2;
        rows.push_back({index, x, row_y, c});
    }
    return rows;
}

void draw_about_box(const AboutBox& box, vale_render::FrameBuffer& frame, const BitmapFonts& fonts,
                    const game_data::GameData& data) {
    vale_render::blit_stored(frame, data, ABOUT_PICTURE_SPRITE, ABOUT_PICTURE_X, ABOUT_PICTURE_Y);
    const auto& w = ABOUT_CREDITS_WINDOW;
    // Must come before the rows, since it wipes the text of the previous position.
    frame.fill_rect(w.x, w.y, static_cast<std::uint32_t>(w.width), static_cast<std::uint32_t>(w.height),
                    ABOUT_CREDITS_BACKGROUND);
    for (const auto& row : about_rows(box, fonts)) {
        draw_text(frame, fonts, FONT_TOOLTIP, row.x, row.y, box.lines[row.line], row.colour);
    }
    TextBox ok;
    ok.rect = ABOUT_OK_RECT;
    ok.text = "OK";
    ok.font = FONT_ABOUT_OK;
    ok.colour = colour::WHITE;
    ok.h_align = ALIGN_CENTRE;
    ok.v_align = ALIGN_CENTRE;
    draw_text_block(ok, frame, fonts);
}

}  // namespace vale_game::ui8
