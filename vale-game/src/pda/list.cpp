/*
 * Keeps the scroll position of a list and turns presses, drags and held arrows into changes of it.
 * The list knows how many rows there are but not what they hold: the owner gives the count to
 * reset and paints the rows through a callback in draw. A press goes to press_at, which may start
 * an arrow repeat, a thumb drag or a pending row press; drag and repeat carry these on, and
 * end_press drops them. The scrolling methods keep first between 0 and max_first.
 */
#include "vale_game/pda/list.hpp"

#include <algorithm>
#include <cstdlib>

namespace vale_game::pda {

// Sets place and looks only. The row count comes from reset, which the owner calls before the list
// is used.
ScrollList ScrollList::make(Rect rect, std::uint32_t up, std::uint32_t down, std::uint32_t thumb, std::uint8_t fill,
                            std::uint8_t alt_fill, std::uint8_t highlight, bool hover, std::uint8_t parity,
                            std::int32_t row_height) {
    ScrollList list;
    list.x = rect.x;
    list.y = rect.y;
    list.width = rect.width;
    list.height = rect.height;
    list.up_bitmap = up;
    list.down_bitmap = down;
    list.thumb_bitmap = thumb;
    list.fill = fill;
    list.alt_fill = alt_fill;
    list.highlight = highlight;
    list.hover = hover;
    list.parity = parity;
    list.row_height = row_height;
    return list;
}

std::int32_t list_row_height(const ui8::BitmapFonts& fonts) { return fonts.line_height(0) + 1; }

// Counts whole rows only: with rows of 15 pixels a height of 209 shows 13, and the 14 pixels left
// over belong to no row.
std::uint64_t ScrollList::visible() const {
    const std::int32_t v = height / rh();
    return v > 0 ? static_cast<std::uint64_t>(v) : 0;
}

// The comparison comes first because the counts are unsigned, and a short list would otherwise
// wrap to a huge number.
std::uint64_t ScrollList::max_first() const { return rows > visible() ? rows - visible() : 0; }

std::int32_t ScrollList::thumb_y() const {
    // Keeping this below 2^31 lets its product with the height fit in 64 bits.
    const std::int64_t f = first >= (std::uint64_t{1} << 31) ? 0 : static_cast<std::int64_t>(first);
    // The span is at least 1, so a list that fits its box does not divide by zero. With a height
    // of 209 the thumb travels 155 pixels, and row 5 of 10 puts it 155 * 5 / 10 = 77 below its top
    // position.
    const std::int64_t span = std::max<std::uint64_t>(max_first(), 1) > (std::uint64_t{1} << 31)
                                  ? std::int64_t{1} << 31
                                  : static_cast<std::int64_t>(std::max<std::uint64_t>(max_first(), 1));
    return static_cast<std::int32_t>(std::int64_t{y} + SCROLL_COLUMN + (std::int64_t{height} - 54) * f / span);
}

void ScrollList::start_held(std::uint64_t now, std::int32_t dir) {
    held = true;
    held_last = now;
    // Repeats fall on multiples of REPEAT_MS, and this is the first one strictly after now. If the
    // interval were 50, a press at 120 would wait for 150 and a press at 150 for 200.
    held_next = now / REPEAT_MS * REPEAT_MS + REPEAT_MS;
    held_dir = dir;
    held_steps = 0;
}

void ScrollList::step(std::int32_t dir) {
    if (dir < 0) {
        // Testing for 0 first keeps the unsigned value from wrapping. The clamp after it also
        // brings back a position that lies past the end.
        first = first > 0 ? first - 1 : 0;
        first = std::min(first, max_first());
    } else {
        first = std::min(first + 1, max_first());
    }
}

std::optional<std::uint64_t> ScrollList::row_at(std::int32_t px, std::int32_t py) const {
    // Rows end 19 pixels short of the right edge, the same width that draw gives its slots, so a
    // press and the paint agree.
    if (px < x || std::int64_t{px} > std::int64_t{x} + width - 20 || py < y) return std::nullopt;
    const std::uint64_t slot = static_cast<std::uint64_t>((std::int64_t{py} - y) / rh());
    // Turns away the part row at the bottom as well as the empty slots after the last row.
    if (slot >= visible() || first + slot >= rows) return std::nullopt;
    return first + slot;
}

ListPress ScrollList::press_at(std::int32_t px, std::int32_t py, std::uint64_t now, bool touch, bool select_on_press) {
    const std::int64_t right = std::int64_t{x} + width, bottom = std::int64_t{y} + height;
    if (px < x || px >= right || py < y || py >= bottom) return {ListPressCode::Missed};
    const bool overflowing = rows > visible();
    std::int64_t column = SCROLL_COLUMN;
    // For a finger the scroll column grows by up to 10 pixels, but not beyond the width the list
    // has.
    if (touch && overflowing) column += std::min<std::int64_t>(std::max<std::int64_t>(width - SCROLL_COLUMN, 0), 10);
    if (px >= right - column) {
        if (py < std::int64_t{y} + SCROLL_COLUMN) {
            step(-1);
            start_held(now, -1);
        } else if (py >= bottom - SCROLL_COLUMN) {
            step(+1);
            start_held(now, +1);
        } else if (!overflowing) {
            // Nothing to scroll.
        } else if (touch) {
            // A finger grabs the thumb at its middle wherever it lands on the track.
            thumb_drag = true;
            thumb_grab = 9;
            // Dragging at once centres the thumb on the finger at the press itself, not at the
            // first movement.
            drag(py);
        } else {
            const std::int32_t t = thumb_y();
            if (py >= t && py < std::int64_t{t} + SCROLL_COLUMN) {
                thumb_drag = true;
                // Keeping the offset within the thumb stops it from jumping when the mouse starts
                // to move.
                thumb_grab = py - t;
            } else {
                step(py >= t ? +1 : -1);
            }
        }
        return {ListPressCode::Consumed};
    }
    if (overflowing && (touch || !select_on_press)) {
        // The press may still become a drag: a row is chosen only on release.
        const auto row = row_at(px, py);
        // PRESS_NO_ROW can still scroll the list by dragging, but its release chooses nothing. The
        // stored press_row means something only with PRESS_ROW, as it falls back to 0.
        press = touch && select_on_press && row ? PRESS_ROW : PRESS_NO_ROW;
        press_row = row.value_or(0);
        press_y = drag_last_y = py;
        drag_rest = 0;
        dragging = false;
        return {ListPressCode::Consumed};
    }
    if (std::int64_t{px} >= right - 19) return {ListPressCode::Missed};
    if (const auto row = row_at(px, py)) return {ListPressCode::Row, *row};
    return {ListPressCode::Missed};
}

void ScrollList::drag(std::int32_t py) {
    if (thumb_drag) {
        // A height of at least 55 keeps the track below at 1 pixel or more, so the division is
        // defined.
        if (rows > visible() && height >= 55) {
            const std::int64_t t =
                std::clamp<std::int64_t>(std::int64_t{py} - thumb_grab, std::int64_t{y} + 18, std::int64_t{y} + height - 36);
            const std::uint64_t track = static_cast<std::uint64_t>(height - 54);
            const std::uint64_t moved = static_cast<std::uint64_t>(t - y - 18);
            // Adding half the track rounds to the nearest row, which undoes the rounding down in
            // thumb_y. With a track of 155 and 10 as max_first, 77 pixels give (770 + 77) / 155 =
            // 5, where plain division would give 4.
            first = std::min((moved * max_first() + track / 2) / track, max_first());
        } else {
            first = 0;
        }
        return;
    }
    if (press == PRESS_NONE) return;
    std::int64_t d = 0;
    if (!dragging) {
        d = std::int64_t{press_y} - py;
        // Until the movement reaches the threshold the press still counts as a tap, and nothing
        // scrolls.
        if (std::llabs(d) < DRAG_THRESHOLD) return;
    } else {
        d = std::int64_t{drag_rest} + drag_last_y - py;
    }
    const std::int64_t whole = d / rh();
    if (whole != 0) {
        scroll(whole);
        // The pixels that did not fill a row are carried over. With rows of 15, a move of 40
        // scrolls two rows and keeps 10, so 5 more pixels scroll the next one.
        drag_rest = static_cast<std::int32_t>(d % rh());
    } else {
        drag_rest = static_cast<std::int32_t>(d);
    }
    drag_last_y = py;
    dragging = true;
}

void ScrollList::end_press() {
    // The dragging flag and press_row are left alone, but press is cleared, so an owner that wants
    // to act on the release must read press first.
    held = false;
    thumb_drag = false;
    press = PRESS_NONE;
}

void ScrollList::scroll(std::int64_t delta) {
    // Positions are capped at half the signed range, so the sum below can be checked against
    // overflow before it is made.
    const std::int64_t top = static_cast<std::int64_t>(std::min<std::uint64_t>(max_first(), INT64_MAX / 2));
    const std::int64_t now = static_cast<std::int64_t>(std::min<std::uint64_t>(first, INT64_MAX / 2));
    const std::int64_t wanted = delta > 0 && now > INT64_MAX / 2 - delta ? top : now + delta;
    first = static_cast<std::uint64_t>(std::clamp<std::int64_t>(wanted, 0, top));
}

void ScrollList::repeat(std::uint64_t now) {
    if (!held || now < held_next) return;
    // Walks the boundaries passed since the last call, so a slow frame catches up on its steps.
    for (std::uint64_t b = held_next; b <= now; b += REPEAT_MS) {
        // A boundary too close to the last counted one is passed over without counting towards the
        // delay.
        if (b - held_last <= REPEAT_SKIP_MS) continue;
        // The first REPEAT_DELAY_STEPS boundaries only count, which makes the pause between the
        // press and the repeating.
        if (++held_steps > REPEAT_DELAY_STEPS) step(held_dir);
        held_last = b;
    }
    held_next = now / REPEAT_MS * REPEAT_MS + REPEAT_MS;
}

// Must follow every change of the row set: a pending press or drag would otherwise refer to rows
// of the old one.
void ScrollList::reset(std::uint64_t count) {
    held = false;
    thumb_drag = false;
    press = PRESS_NONE;
    dragging = false;
    rows = count;
    first = 0;
}

void ScrollList::draw(FrameBuffer& frame, const PdaContext& ctx, std::int32_t pointer_x, std::int32_t pointer_y,
                      const RowPainter& painter) const {
    const std::uint64_t shown = visible();
    // No row when the pointer is over none: only rows below `rows` are compared
    // with it. (A plain number, as GCC 12 takes a copied optional here for
    // uninitialized.)
    constexpr std::uint64_t NO_ROW = UINT64_MAX;
    const std::uint64_t hovered = hover ? row_at(pointer_x, pointer_y).value_or(NO_ROW) : NO_ROW;
    const std::int32_t step_y = rh();
    if (!rows_hidden && width > 19) {
        for (std::uint64_t i = 0; i < shown; ++i) {
            const std::int32_t top = static_cast<std::int32_t>(std::int64_t{y} + static_cast<std::int64_t>(i) * step_y);
            const std::uint64_t row = first + i;
            std::uint8_t colour = i % 2 == 1 ? alt_fill : fill;
            // Stripes follow the row number, so they move with the text when the list scrolls.
            // Slots past the last row are striped by their place instead.
            if (row < rows) colour = hovered == row ? highlight : ((parity + row) % 2 == 1 ? alt_fill : fill);
            const Rect slot{x, top, width - 19, step_y};
            frame.fill_rect(slot.x, slot.y, static_cast<std::uint32_t>(slot.width),
                            static_cast<std::uint32_t>(slot.height), colour);
            // The painter is handed the text colour. On the hovered row fill and highlight change
            // places, so the text stays apart from its background.
            if (row < rows) painter(frame, row, slot, hovered == row ? fill : highlight);
        }
    }
    const std::int32_t column_x = x + width - SCROLL_COLUMN;
    if (height > 0) frame.fill_rect(column_x, y, SCROLL_COLUMN, static_cast<std::uint32_t>(height), fill);
    draw_bitmap(frame, ctx, up_bitmap, column_x, y);
    draw_bitmap(frame, ctx, down_bitmap, column_x, y + height - SCROLL_COLUMN);
    if (rows > shown) draw_bitmap(frame, ctx, thumb_bitmap, column_x, thumb_y());
}

}  // namespace vale_game::pda
