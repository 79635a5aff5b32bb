/*
 * Lays out text in bitmap fonts and paints it, along with box outlines and the date panel. Labels
 * and text blocks share one path: text is split at LINE_BREAK, wrapped when a text box asks for
 * it, given positions by place_lines and painted glyph by glyph through draw_text. Widths are sums
 * of glyph advances, the same steps the drawing pen takes, so measured and painted text agree.
 * Painting clips to the frame, not to the rectangle the text was laid out in.
 */
#include "vale_game/ui8/text.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "ui8/utf8.hpp"
#include "vale_render/spans.hpp"

namespace vale_game::ui8 {

namespace {

// Halving that rounds toward negative infinity, as centring in a rectangle
// narrower than its text must (the text then starts left of the rectangle).
std::int64_t floor_half(std::int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Yields one more line than there are breaks, so empty text still gives one empty line and a
// trailing break adds an empty last line. The views point into `text`, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find(LINE_BREAK, start);
        if (bar == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

// A position beyond the i32 range stays at its end, far outside any frame;
// wrapping round would bring it back into view.
std::int32_t saturate_i32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Positions are worked out in 64 bits so that extreme rectangles cannot
// overflow; what lands outside the frame is simply not drawn.
std::int64_t first_line_y(const Rect& rect, std::uint8_t v_align, std::int64_t total) {
    const std::int64_t y = rect.y;
    switch (v_align) {
        // No margin when centred: y = 10, height 15 and total 12 start at 11, while a total of 18
        // gives floor_half(-3) = -2 and starts at 8.
        case ALIGN_CENTRE: return y + floor_half(static_cast<std::int64_t>(rect.height) - total);
        case ALIGN_END: return y + rect.height - total - 2;
        default: return y + 2;
    }
}

std::int32_t line_x(const Rect& rect, std::uint8_t h_align, std::int32_t width) {
    const std::int64_t x = rect.x;
    switch (h_align) {
        case ALIGN_CENTRE: return saturate_i32(x + floor_half(static_cast<std::int64_t>(rect.width) - width));
        case ALIGN_END: return saturate_i32(x + rect.width - 2 - width);
        default: return saturate_i32(x + 2);
    }
}

std::vector<PlacedLine> place_lines(const BitmapFonts& fonts, std::uint8_t font, const Rect& rect,
                                    std::uint8_t h_align, std::uint8_t v_align, std::int64_t pitch,
                                    std::vector<std::string> lines) {
    std::vector<PlacedLine> placed;
    placed.reserve(lines.size());
    // The block height counts a whole pitch for each line, the last included, so extra line
    // spacing also takes up room below the last line.
    std::int64_t y = first_line_y(rect, v_align, static_cast<std::int64_t>(lines.size()) * pitch);
    for (auto& line : lines) {
        // Measured before the move on the next line, which may leave `line` empty.
        const std::int32_t x = line_x(rect, h_align, text_width(fonts, font, line));
        placed.push_back({std::move(line), x, saturate_i32(y)});
        y += pitch;
    }
    return placed;
}

bool is_blank(std::string_view text) {
    bool blank = true;
    for_each_char(text, [&](char32_t c) { blank = blank && is_white_space(c); });
    return blank;
}

}  // namespace

// The Unicode White_Space set. It includes the no-break spaces U+00A0 and U+202F, so
// draw_wrapped_text splits words there too, but not the zero-width space U+200B.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void draw_text(FrameBuffer& frame, const BitmapFonts& fonts, std::uint8_t font_id, std::int32_t x, std::int32_t y,
               std::string_view text, std::uint8_t colour) {
    draw_text_clipped(frame, fonts, font_id, x, y, text, colour, INT32_MAX);
}

// `y` is the top of the text line and `clip_right` the first frame column left unpainted. Without
// the font nothing is drawn, and a character without a glyph neither draws nor moves the pen.
void draw_text_clipped(FrameBuffer& frame, const BitmapFonts& fonts, std::uint8_t font_id, std::int32_t x,
                       std::int32_t y, std::string_view text, std::uint8_t colour, std::int32_t clip_right) {
    const BitmapFont* font = fonts.get(font_id);
    if (!font) return;
    const std::int64_t baseline = static_cast<std::int64_t>(y) + font->ascent;
    std::int64_t pen = x;
    const std::int64_t fw = frame.width, fh = frame.height;
    const std::int64_t right = std::min<std::int64_t>(fw, clip_right);
    for_each_char(text, [&](char32_t c) {
        const Glyph* g = font->glyph(c);
        if (!g) return;
        // The columns inside the frame and the clip, found once a glyph: the
        // rows below then copy without a test a pixel, which the compiler
        // turns into whole vectors (every label is drawn again at each step).
        const std::int64_t left = pen + g->left;
        const std::int64_t first = std::clamp<std::int64_t>(-left, 0, g->width);
        // The lower bound is `first`, so a glyph past the right limit gives an empty range, never
        // a reversed one. With right = 100, left = 96 and width 8, columns 0 to 3 are painted.
        const std::int64_t end = std::clamp<std::int64_t>(right - left, first, g->width);
        for (std::int32_t r = 0; r < g->height && first < end; ++r) {
            // `top` is the height of the mask's first row above the baseline: y = 20, ascent 11
            // and top 9 put that row at 22.
            const std::int64_t py = baseline + r - g->top;
            if (py < 0 || py >= fh) continue;
            const std::uint8_t* row = g->mask.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(g->width);
            std::uint8_t* out = frame.pixels.data() + py * fw;
            for (std::int64_t col = first; col < end; ++col) {
                std::uint8_t& pixel = out[left + col];
                pixel = row[col] ? colour : pixel;
            }
        }
        pen += g->advance;
    });
}

std::int32_t text_width(const BitmapFonts& fonts, std::uint8_t font_id, std::string_view text) {
    const BitmapFont* font = fonts.get(font_id);
    if (!font) return 0;
    std::int64_t width = 0;
    for_each_char(text, [&](char32_t c) {
        if (const Glyph* g = font->glyph(c)) width += g->advance;
    });
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(width, INT32_MIN, INT32_MAX));
}

// Shortens `head`, never `tail`. When the tail alone is wider than max_width, room is negative,
// the head is dropped and the result still exceeds the limit.
std::string fit_text_keeping_tail(const BitmapFonts& fonts, std::uint8_t font_id, std::string_view head,
                                  std::string_view tail, std::int32_t max_width) {
    const std::int64_t room = static_cast<std::int64_t>(max_width) - text_width(fonts, font_id, tail);
    const BitmapFont* font = fonts.get(font_id);
    std::size_t kept = head.size();
    if (font && text_width(fonts, font_id, head) > room) {
        kept = 0;
        std::int64_t width = 0;
        for (std::size_t pos = 0; pos < head.size();) {
            const char32_t c = next_utf8(head, pos);
            if (const Glyph* g = font->glyph(c)) width += g->advance;
            if (width > room) break;
            // `kept` moves only past visible characters, so a cut after "Oak " leaves "Oak" right
            // against the tail. As `pos` stands after a whole decoded character, the cut never
            // splits a valid multi-byte sequence.
            if (!is_white_space(c)) kept = pos;
        }
    }
    std::string line(head.substr(0, kept));
    line += tail;
    return line;
}

std::vector<PlacedLine> split_label_lines(const Label& label, const BitmapFonts& fonts) {
    std::vector<std::string> lines;
    for (const auto line : split_lines(label.text)) lines.emplace_back(line);
    return place_lines(fonts, label.font, label.rect, label.h_align, label.v_align, fonts.line_height(label.font),
                       std::move(lines));
}

void draw_label(FrameBuffer& frame, const Label& label, const BitmapFonts& fonts) {
    for (const auto& line : split_label_lines(label, fonts)) {
        // The shadow goes first, one pixel up and left, so the line's text covers it where they
        // overlap.
        if (label.shadow) {
            // Subtracting in 64 bits avoids signed overflow when the position was saturated at
            // INT32_MIN.
            const auto up_left = [](std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::int64_t>(v) - 1); };
            draw_text(frame, fonts, label.font, up_left(line.x), up_left(line.y), line.text, colour::BLACK);
        }
        draw_text(frame, fonts, label.font, line.x, line.y, line.text, label.colour);
    }
}

// Greedy wrap at U+0020 only: words join `current` while the whole still fits. A single word wider
// than max_width is not broken and overhangs. Doubled spaces yield empty words, which keeps the
// spacing inside a line.
std::vector<std::string> layout_text_lines(const BitmapFonts& fonts, std::uint8_t font, std::string_view paragraph,
                                           std::int32_t max_width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t space = paragraph.find(' ');
    std::string current(paragraph.substr(0, space));
    while (space != std::string_view::npos) {
        start = space + 1;
        space = paragraph.find(' ', start);
        const std::string_view word = paragraph.substr(start, space == std::string_view::npos ? space : space - start);
        std::string candidate = current;
        candidate += ' ';
        candidate += word;
        // The blank test stops leading spaces from being pushed out as a line of their own when
        // the first real word is too wide.
        if (text_width(fonts, font, candidate) > max_width && !is_blank(current)) {
            lines.push_back(std::move(current));
            current = std::string(word);
        } else {
            current = std::move(candidate);
        }
    }
    // Pushed unconditionally, so an empty paragraph keeps its height as one empty line.
    lines.push_back(std::move(current));
    return lines;
}

std::vector<PlacedLine> text_block_lines(const TextBox& box, const BitmapFonts& fonts) {
    std::vector<std::string> lines;
    // Takes off the 2 pixel margins that line_x uses at the left and right edges.
    const auto max_width = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{box.rect.width} - 4, INT32_MIN));
    for (const auto paragraph : split_lines(box.text)) {
        if (!box.wrap) {
            lines.emplace_back(paragraph);
            continue;
        }
        for (auto& line : layout_text_lines(fonts, box.font, paragraph, max_width)) {
            lines.push_back(std::move(line));
        }
    }
    return place_lines(fonts, box.font, box.rect, box.h_align, box.v_align,
                       static_cast<std::int64_t>(fonts.line_height(box.font)) + box.line_spacing, std::move(lines));
}

void draw_text_block(const TextBox& box, FrameBuffer& frame, const BitmapFonts& fonts) {
    for (const auto& line : text_block_lines(box, fonts)) {
        draw_text(frame, fonts, box.font, line.x, line.y, line.text, box.colour);
    }
}

// Places words without drawing them. First the segments become entries, with plain text split at
// white space and each linked segment kept whole; then the entries are set out line by line. Only
// the side edges limit the layout: the rectangle's height is not read, so long text runs on below
// it.
std::vector<PlacedWord> draw_wrapped_text(const BitmapFonts& fonts, std::span<const TextSegment> segments, Rect rect) {
    constexpr std::uint8_t FONT = FONT_TOOLTIP;
    struct Entry {
        std::string text;
        std::int32_t link;
        bool space_before;
    };
    std::vector<Entry> entries;
    // Carried across segments: after "see " a link gets a space before it, after "(" it does not.
    // A run of white space counts as one space.
    bool pending_space = false;
    for (const auto& segment : segments) {
        if (segment.link != 0) {
            entries.push_back({segment.text, segment.link, pending_space});
            pending_space = false;
            continue;
        }
        std::size_t pos = 0;
        // npos while between words (a plain number: GCC 12 at -O3 takes an
        // optional here for uninitialized).
        std::size_t word_start = std::string::npos;
        const auto end_word = [&](std::size_t end) {
            if (word_start == std::string::npos) return;
            entries.push_back({segment.text.substr(word_start, end - word_start), 0, pending_space});
            pending_space = false;
            word_start = std::string::npos;
        };
        while (pos < segment.text.size()) {
            const std::size_t at = pos;
            if (is_white_space(next_utf8(segment.text, pos))) {
                end_word(at);
                pending_space = true;
            } else if (word_start == std::string::npos) {
                word_start = at;
            }
        }
        // Closes a word that reaches the end of the segment. If the next segment goes on without
        // white space, its text becomes a separate entry with no gap.
        end_word(segment.text.size());
    }

    const std::int64_t left = std::int64_t{rect.x} + 4;
    const std::int64_t right = std::int64_t{rect.x} + rect.width - 4;
    const std::int32_t lh = fonts.line_height(FONT);
    const std::int32_t space = text_width(fonts, FONT, " ");
    std::int64_t y = std::int64_t{rect.y} + 4;
    std::int64_t pen = left;
    std::vector<PlacedWord> placed;
    placed.reserve(entries.size());
    for (auto& entry : entries) {
        const std::int32_t w = text_width(fonts, FONT, entry.text);
        const std::int64_t gap = pen > left && entry.space_before ? space : 0;
        std::int64_t x = pen + gap;
        // With left = 4, right = 96, pen = 60 and a space of 4, a 40 pixel word would reach 104,
        // so it moves to x = 4 on the next line and drops its gap. At the left edge a word is
        // placed even if too wide, as another line would not help.
        if (pen > left && pen + gap + w > right) {
            y += lh;
            x = left;
        }
        placed.push_back({std::move(entry.text), saturate_i32(x), saturate_i32(y), w, lh, entry.link});
        pen = x + w;
    }
    return placed;
}

void draw_text_rgba(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                    const BitmapFonts& fonts, std::uint8_t font_id, std::int32_t x, std::int32_t y, std::string_view text,
                    std::uint32_t colour, std::optional<std::uint32_t> background) {
    const BitmapFont* font = fonts.get(font_id);
    if (!font) return;
    const auto put = [&](std::int64_t px, std::int64_t py, std::uint32_t value) {
        if (px < 0 || py < 0 || px >= width || py >= height) return;
        const std::uint64_t offset = (static_cast<std::uint64_t>(py) * width + static_cast<std::uint64_t>(px)) * 4;
        // When the span is shorter than width × height × 4 bytes, the pixels it lacks are dropped
        // instead of written past its end.
        if (offset + 4 > pixels.size()) return;
        // Low byte first whatever the host byte order: 0x44332211 is stored as 11 22 33 44.
        const std::array<std::uint8_t, 4> bytes = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
        std::memcpy(pixels.data() + offset, bytes.data(), 4);
    };
    // Filled before the glyphs, which it would otherwise cover. It spans the text's advance width
    // and one line height.
    if (background) {
        const std::int64_t tw = text_width(fonts, font_id, text);
        for (std::int64_t r = y; r < static_cast<std::int64_t>(y) + font->line_height(); ++r) {
            if (r < 0 || r >= height) continue;
            for (std::int64_t c = std::max<std::int64_t>(x, 0); c < std::min<std::int64_t>(x + tw, width); ++c) {
                put(c, r, *background);
            }
        }
    }
    const std::int64_t baseline = static_cast<std::int64_t>(y) + font->ascent;
    std::int64_t pen = x;
    for_each_char(text, [&](char32_t c) {
        const Glyph* g = font->glyph(c);
        if (!g) return;
        for (std::int32_t r = 0; r < g->height; ++r) {
            for (std::int32_t col = 0; col < g->width; ++col) {
                if (g->mask[static_cast<std::size_t>(r) * static_cast<std::size_t>(g->width) + static_cast<std::size_t>(col)]) {
                    put(pen + col + g->left, baseline + r - g->top, colour);
                }
            }
        }
        pen += g->advance;
    });
}

namespace {

void hline(FrameBuffer& frame, std::int64_t x0, std::int64_t x1, std::int64_t y, std::uint8_t colour) {
    if (x0 > x1) std::swap(x0, x1);
    if (y < 0 || y >= frame.height) return;
    x0 = std::max<std::int64_t>(x0, 0);
    x1 = std::min<std::int64_t>(x1, static_cast<std::int64_t>(frame.width) - 1);
    for (std::int64_t x = x0; x <= x1; ++x) frame.pixels[static_cast<std::size_t>(y * frame.width + x)] = colour;
}

void vline(FrameBuffer& frame, std::int64_t x, std::int64_t y0, std::int64_t y1, std::uint8_t colour) {
    if (y0 > y1) std::swap(y0, y1);
    if (x < 0 || x >= frame.width) return;
    y0 = std::max<std::int64_t>(y0, 0);
    y1 = std::min<std::int64_t>(y1, static_cast<std::int64_t>(frame.height) - 1);
    for (std::int64_t y = y0; y <= y1; ++y) frame.pixels[static_cast<std::size_t>(y * frame.width + x)] = colour;
}

void fill(FrameBuffer& frame, Rect r, std::uint8_t colour) {
    // A negative size cast to unsigned would become a huge rectangle.
    if (r.width <= 0 || r.height <= 0) return;
    frame.fill_rect(r.x, r.y, static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height), colour);
}

}  // namespace

// Later lines win at the corners. In a 10 × 10 box at 0, 0 white keeps columns 0 to 8 of row 0 and
// rows 0 to 8 of column 0, black takes row 9 and column 9, and DISABLED lies just inside them on
// row 8 and column 8, from 1 to 8.
void draw_bevel_box(FrameBuffer& frame, Rect rect) {
    const std::int64_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    fill(frame, rect, colour::FACE);
    hline(frame, x, x + w - 1, y, colour::WHITE);
    vline(frame, x, y, y + h - 1, colour::WHITE);
    hline(frame, x, x + w - 1, y + h - 1, colour::BLACK);
    vline(frame, x + w - 1, y, y + h - 1, colour::BLACK);
    hline(frame, x + 1, x + w - 2, y + h - 2, colour::DISABLED);
    vline(frame, x + w - 2, y + 1, y + h - 2, colour::DISABLED);
}

void draw_rect_outline(FrameBuffer& frame, Rect rect, std::uint8_t colour) {
    // At width 0 hline would get x and x - 1, swap them and paint two pixels.
    if (rect.width < 1 || rect.height < 1) return;
    const std::int64_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    hline(frame, x, x + w - 1, y, colour);
    hline(frame, x, x + w - 1, y + h - 1, colour);
    vline(frame, x, y, y + h - 1, colour);
    vline(frame, x + w - 1, y, y + h - 1, colour);
}

std::string format_money(vale_sim::Money amount) {
    std::string out = amount < 0 ? "$-" : "$";
    // Negated in 64 bits, where the lowest 32-bit value still has a positive counterpart.
    const std::int64_t magnitude = amount < 0 ? -static_cast<std::int64_t>(amount) : amount;
    const std::string digits = std::to_string(magnitude);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever a multiple of three digits remains: 1234567 breaks with 6 and 3
        // left, giving "$1,234,567". The i > 0 test keeps 123 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// 48 steps make a year and 4 a month: step 100 is step 4 of year 2, hence "Feb '02". Years from
// 100 on print all their digits.
std::string date_text(std::uint32_t step) {
    static constexpr std::array<std::string_view, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Appended piece by piece: GCC 12 misreads an insert at the front of a
    // short string as an overlapping copy.
    const std::uint32_t year = step / 48;
    std::string text(MONTHS[(step % 48) / 4]);
    text += " '";
    if (year < 10) text += '0';
    text += std::to_string(year);
    return text;
}

// Each sprite covers 12 steps, and the changes fall in mid-month: step 10 is the third step of
// March. The last sprite takes 46 and 47 together with 0 to 9, across the turn of the year.
std::uint32_t season_sprite(std::uint32_t step) {
    const std::uint32_t s = step % 48;
    if (s >= 10 && s <= 21) return SEASON_SPRITE_BASE;
    if (s >= 22 && s <= 33) return SEASON_SPRITE_BASE + 1;
    if (s >= 34 && s <= 45) return SEASON_SPRITE_BASE + 2;
    return SEASON_SPRITE_BASE + 3;
}

void draw_date_panel(FrameBuffer& frame, const BitmapFonts& fonts, const game_data::GameData& data,
                     std::uint32_t step, vale_sim::Money money, std::int32_t x, std::int32_t y) {
    vale_render::blit_stored(frame, data, DATE_PANEL_SPRITE, x + 8, y + 8);
    vale_render::blit_stored(frame, data, season_sprite(step), x + 11, y + 11);
    // Both labels end at x + 103 and their rectangles meet at y + 25, so the date sits directly
    // above the money, over the sprites drawn first.
    Label date{{x + 39, y + 10, 66, 15}, date_text(step), colour::DATE_TEXT, FONT_DATE_PANEL, ALIGN_END, ALIGN_CENTRE, false};
    draw_label(frame, date, fonts);
    Label cash{{x + 39, y + 25, 66, 16}, format_money(money), colour::DATE_TEXT, FONT_DATE_PANEL, ALIGN_END, ALIGN_CENTRE, false};
    draw_label(frame, cash, fonts);
}

}  // namespace vale_game::ui8
