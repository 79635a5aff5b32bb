#pragma once
// The computer's scrolling list: a rectangle of fixed-height rows with an
// 18-pixel scroll column on its right (up arrow, track with a thumb, down
// arrow). It keeps the first visible row and all pointer state: an arrow held
// down that repeats, a press on the rows that may turn into a drag-scroll, and
// a thumb drag. What a row shows is drawn by the page's row painter.
//
// After every operation `first` is at most `max_first()`.

#include <cstdint>
#include <functional>

#include "vale_game/pda/common.hpp"

namespace vale_game::pda {

inline constexpr std::int32_t SCROLL_COLUMN = 18;
// Pixels a press must move before it scrolls instead of choosing a row.
inline constexpr std::int32_t DRAG_THRESHOLD = 8;
inline constexpr std::uint64_t REPEAT_MS = 125;
// Boundaries this close after the last counted one do not count.
inline constexpr std::uint64_t REPEAT_SKIP_MS = 29;
// Counted boundaries before a held arrow starts repeating.
inline constexpr std::uint32_t REPEAT_DELAY_STEPS = 5;

enum class ListPressCode : std::uint8_t { Row = 0, Consumed = 1, Missed = 2 };
struct ListPress {
    ListPressCode code = ListPressCode::Missed;
    // The row, for `Row`.
    std::uint64_t row = 0;
};

// `press` values.
inline constexpr std::uint8_t PRESS_NO_ROW = 0, PRESS_ROW = 1, PRESS_NONE = 2;

// Draws one existing row into its slot in the given text colour. Nothing of
// the row may reach past the slot's right edge: a long name stops there rather
// than run over the scroll column or out of the list.
using RowPainter = std::function<void(FrameBuffer& frame, std::uint64_t row, Rect slot, std::uint8_t colour)>;
// The column where a row's slot ends.
inline std::int32_t slot_end(Rect slot) { return slot.x + slot.width; }

struct ScrollList {
    bool held = false;
    std::uint64_t held_last = 0;
    std::uint64_t held_next = 0;
    std::int32_t held_dir = 0;
    std::uint32_t held_steps = 0;
    std::uint8_t press = PRESS_NONE;
    std::uint64_t press_row = 0;
    std::int32_t press_y = 0;
    std::int32_t drag_last_y = 0;
    std::int32_t drag_rest = 0;
    bool dragging = false;
    bool thumb_drag = false;
    std::int32_t thumb_grab = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::uint64_t rows = 0;
    std::uint64_t first = 0;
    std::uint32_t up_bitmap = 0, down_bitmap = 0, thumb_bitmap = 0;
    std::uint8_t fill = 0, alt_fill = 0, highlight = 0;
    bool hover = false;
    std::uint8_t parity = 0;
    std::int32_t row_height = 0;
    bool rows_hidden = false;

    // The list's look and place; everything else starts at rest.
    static ScrollList make(Rect rect, std::uint32_t up, std::uint32_t down, std::uint32_t thumb, std::uint8_t fill,
                           std::uint8_t alt_fill, std::uint8_t highlight, bool hover, std::uint8_t parity,
                           std::int32_t row_height);

    std::int32_t rh() const { return row_height >= 2 ? row_height : 1; }
    std::uint64_t visible() const;
    std::uint64_t max_first() const;
    std::int32_t thumb_y() const;

    // `now` is the game time (the step clock), not the press's input time:
    // an arrow held repeats by the steps (`repeat`), so the part of a hold
    // that fell inside a stall scrolls nothing, as the picture stood still
    // for the player too. Nothing here is judged by the time between presses.
    ListPress press_at(std::int32_t px, std::int32_t py, std::uint64_t now, bool touch, bool select_on_press);
    void drag(std::int32_t py);
    // Release or cancel; a caller that acts on the released row reads `press`,
    // `press_row` and `dragging` first.
    void end_press();
    void scroll(std::int64_t delta);
    // The held arrow's repeat, once per 25 ms step.
    void repeat(std::uint64_t now);
    // Back to the first row with no pointer state, holding `count` rows.
    void reset(std::uint64_t count);
    // The row under a point, if it is a visible existing row.
    std::optional<std::uint64_t> row_at(std::int32_t px, std::int32_t py) const;

    // Rows, then the scroll column; `pointer` decides the hovered row.
    void draw(FrameBuffer& frame, const PdaContext& ctx, std::int32_t pointer_x, std::int32_t pointer_y,
              const RowPainter& painter) const;

private:
    void start_held(std::uint64_t now, std::int32_t dir);
    void step(std::int32_t dir);
};

// The row height of the computer's lists: font 0's line height and one pixel.
std::int32_t list_row_height(const ui8::BitmapFonts& fonts);

}  // namespace vale_game::pda
