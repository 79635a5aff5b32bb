#pragma once
// The drawing kit of the 8-bit interface: one-line text, measuring, aligned
// labels, wrapped text blocks, the word layout of the identification pages,
// text into an RGBA picture, raised boxes and outlines, money texts and the
// park view's date panel. All are plain functions of the frame, the fonts and
// their arguments and keep no state; pixels outside the target are dropped.
//
// Texts are UTF-8; "|" breaks lines in labels and text blocks. Every character
// is looked up with BitmapFont::glyph, so one the fonts lack is drawn and
// measured as "?". An unknown font id draws nothing and measures 0.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game_data/store.hpp"
#include "vale_game/ui8/fonts.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"
#include "vale_sim/types.hpp"

namespace vale_game::ui8 {

using vale_render::FrameBuffer;
using vale_render::Rect;

// Horizontal alignment: 0 left, 1 centre, 2 right. Vertical: 0 top, 1 centre, 2 bottom.
inline constexpr std::uint8_t ALIGN_START = 0;
inline constexpr std::uint8_t ALIGN_CENTRE = 1;
inline constexpr std::uint8_t ALIGN_END = 2;

inline constexpr char LINE_BREAK = '|';

// Fixed colours of the interface.
namespace colour {
inline constexpr std::uint8_t BLACK = 0;
inline constexpr std::uint8_t TITLE = 4;
inline constexpr std::uint8_t FACE = 7;
inline constexpr std::uint8_t HIGHLIGHT = 41;
inline constexpr std::uint8_t FRAME = 71;
inline constexpr std::uint8_t DATE_TEXT = 110;
inline constexpr std::uint8_t DISABLED = 248;
inline constexpr std::uint8_t WHITE = 255;
}  // namespace colour

struct Label {
    Rect rect;
    std::string text;
    std::uint8_t colour = 0;
    std::uint8_t font = 0;
    std::uint8_t h_align = ALIGN_START;
    std::uint8_t v_align = ALIGN_START;
    // A colour-0 copy one pixel up and left, under the text.
    bool shadow = false;
};

struct TextBox {
    Rect rect;
    // "|" separates paragraphs.
    std::string text;
    // Added to the font's line height for each line.
    std::int32_t line_spacing = 0;
    std::uint8_t colour = 0;
    std::uint8_t font = 0;
    std::uint8_t h_align = ALIGN_START;
    std::uint8_t v_align = ALIGN_START;
    // Word-wrap each paragraph to the rectangle.
    bool wrap = false;
};

// Plain text (link 0), or a linked phrase that stays in one piece.
struct TextSegment {
    std::string text;
    std::int32_t link = 0;
};

struct PlacedWord {
    std::string text;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // 0 for plain text, else the link's number.
    std::int32_t link = 0;
    friend bool operator==(const PlacedWord&, const PlacedWord&) = default;
};

// One line of a label or text block and the top-left corner it is drawn at.
struct PlacedLine {
    std::string text;
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PlacedLine&, const PlacedLine&) = default;
};

// Whether c has the Unicode White_Space property.
bool is_white_space(char32_t c);

// One line with its top at y; the baseline lies at y + ascent.
void draw_text(FrameBuffer& frame, const BitmapFonts& fonts, std::uint8_t font, std::int32_t x, std::int32_t y,
               std::string_view text, std::uint8_t colour);
// The same with no pixel at column `clip_right` or beyond, so that the text of a
// column stops where the next column begins.
void draw_text_clipped(FrameBuffer& frame, const BitmapFonts& fonts, std::uint8_t font, std::int32_t x, std::int32_t y,
                       std::string_view text, std::uint8_t colour, std::int32_t clip_right);
// The sum of the glyphs' advances.
std::int32_t text_width(const BitmapFonts& fonts, std::uint8_t font, std::string_view text);
// `head` and `tail` as one line at most `max_width` wide: whole when they
// fit; else `head` loses whole characters from its end, and the blanks the
// cut leaves there, until `tail` fits behind it. `tail` is never shortened,
// so a tail wider than `max_width` on its own still overruns it.
std::string fit_text_keeping_tail(const BitmapFonts& fonts, std::uint8_t font, std::string_view head,
                                  std::string_view tail, std::int32_t max_width);

// The lines of a label with their positions.
std::vector<PlacedLine> split_label_lines(const Label& label, const BitmapFonts& fonts);
void draw_label(FrameBuffer& frame, const Label& label, const BitmapFonts& fonts);

// Greedy word wrap of one paragraph; a word wider than the width stands alone.
std::vector<std::string> layout_text_lines(const BitmapFonts& fonts, std::uint8_t font, std::string_view paragraph,
                                           std::int32_t max_width);
// The lines of a text block with their positions.
std::vector<PlacedLine> text_block_lines(const TextBox& box, const BitmapFonts& fonts);
void draw_text_block(const TextBox& box, FrameBuffer& frame, const BitmapFonts& fonts);

// The word layout of the identification pages, in font 1; draws nothing.
std::vector<PlacedWord> draw_wrapped_text(const BitmapFonts& fonts, std::span<const TextSegment> segments, Rect rect);

// Text into 32-bit pixels (red in the lowest byte, alpha in the highest), with
// an optional background behind the text's line box.
void draw_text_rgba(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                    const BitmapFonts& fonts, std::uint8_t font, std::int32_t x, std::int32_t y, std::string_view text,
                    std::uint32_t colour, std::optional<std::uint32_t> background);

// A raised box: face colour 7, light top and left edges, dark bottom and
// right edges with an inner shadow.
void draw_bevel_box(FrameBuffer& frame, Rect rect);
// One-pixel outline; nothing for an empty rectangle.
void draw_rect_outline(FrameBuffer& frame, Rect rect, std::uint8_t colour);

// "$1,234,567", "$-1,500".
std::string format_money(vale_sim::Money amount);
// "Jan '00" for step 0, "Mar '02" for step 104.
std::string date_text(std::uint32_t step);

inline constexpr std::uint32_t DATE_PANEL_SPRITE = 64;
// The four season pictures of the date panel start here.
inline constexpr std::uint32_t SEASON_SPRITE_BASE = 60;
std::uint32_t season_sprite(std::uint32_t step);
// The park view's date and money panel with its top-left corner at (x, y).
// Sprites the game data lacks are left out.
void draw_date_panel(FrameBuffer& frame, const BitmapFonts& fonts, const game_data::GameData& data,
                     std::uint32_t step, vale_sim::Money money, std::int32_t x, std::int32_t y);

}  // namespace vale_game::ui8
