/*
 * Runs the dialog that loads or saves a park: it lists the saved files, draws them and turns input
 * into an outcome of Open, Chosen or Cancelled. file_dialog_layout computes the geometry from the
 * screen size, and both draw and handle_input start from it, so what is seen and what is hit
 * agree. scroll, selected and typed_name carry the state between calls. accept turns that state
 * into a path; in save mode it first raises an overwrite question if the file exists, and that
 * question then takes all input until it is answered.
 */
#include "vale_game/ui/file_dialog.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "ui8/utf8.hpp"
#include "vale_game/text_edit.hpp"
#include "vale_game/ui8/text.hpp"

namespace vale_game::ui {

namespace {

using vale_render::Rect;
namespace colour = ui8::colour;

constexpr std::uint8_t ARROW_FONT = 1;
// Keeps the thumb large enough to grab however long the list grows.
constexpr std::int32_t THUMB_MIN = 16;
// Below this list height the track is too short to hold a thumb.
constexpr std::int32_t THUMB_LIST_MIN = 49;

// The right and bottom edges lie outside, so a point on the border of two touching rectangles hits
// just one of them.
bool inside(const Rect& r, std::int32_t x, std::int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// These are the characters that Windows refuses in file names; the slash and backslash would also
// act as path separators.
bool forbidden_in_name(char32_t c) {
    switch (c) {
        case U'"': case U'*': case U'/': case U':': case U'<': case U'>': case U'?': case U'\\': case U'|':
            return true;
        default: return false;
    }
}

// Empty text counts as blank too, since no character clears the flag.
bool blank(std::string_view text) {
    bool only_space = true;
    ui8::for_each_char(text, [&](char32_t c) {
        if (!ui8::is_white_space(c)) only_space = false;
    });
    return only_space;
}

ui8::Label label(Rect rect, std::string text, std::uint8_t colour_index, std::uint8_t font, std::uint8_t h_align) {
    return ui8::Label{rect, std::move(text), colour_index, font, h_align, ui8::ALIGN_CENTRE, false};
}

}  // namespace

// Centres a box of at most 420 by 300. At 640 by 480 that puts it at (110, 90). handle_input
// repeats several of these offsets as plain numbers, so a change here has to be made there as
// well.
FileDialogLayout file_dialog_layout(bool save_mode, std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0) width = 640, height = 480;
    FileDialogLayout l;
    const std::int32_t w = std::min(width, 420);
    const std::int32_t h = std::min(height, 300);
    const std::int32_t x = (width - w) / 2;
    const std::int32_t y = (height - h) / 2;
    l.box = {x, y, w, h};
    // Save mode gives up 34 more pixels for the name row: a box 300 high has a list of 220 when
    // loading and 186 when saving.
    l.list_height = std::max(18, h - (save_mode ? 114 : 80));
    l.rows_shown = std::max(1, (l.list_height - 2) / FILE_ROW_HEIGHT);
    // What is left after two arrows of 16 and the one-pixel borders: a list of 220 has a track of
    // 186, which ends exactly where the down arrow begins.
    l.track_length = std::max(0, l.list_height - 34);
    l.title_bar = {x + 3, y + 3, w - 6, 22};
    l.list = {x + 12, y + 35, w - 24, l.list_height};
    l.up_arrow = {x + w - 29, y + 36, 16, 16};
    l.track = {x + w - 29, y + 52, 16, l.track_length};
    l.down_arrow = {x + w - 29, y + l.list_height + 18, 16, 16};
    l.name_label = {x + 12, y + h - 69, 66, 24};
    l.name_field = {x + 82, y + h - 69, w - 94, 24};
    l.accept_button = {x + w - 182, y + h - 35, 80, 23};
    l.cancel_button = {x + w - 92, y + h - 35, 80, 23};
    return l;
}

FileDialog FileDialog::open_load(const Path& save_dir) {
    FileDialog d;
    d.save_dir = save_dir;
    d.entries = saves::list_saved_parks(save_dir, true);
    // The first entry is preselected, so Return can open it at once. Save mode selects nothing and
    // starts from a suggested name instead.
    if (!d.entries.empty()) d.selected = 0;
    return d;
}

FileDialog FileDialog::open_save(const Path& save_dir, std::string_view park_name) {
    FileDialog d;
    d.save_mode = true;
    d.save_dir = save_dir;
    d.entries = saves::list_saved_parks(save_dir, false);
    d.typed_name = saves::default_park_file_name(park_name);
    return d;
}

// Maps a point to an index into entries, or nullopt if it hits no entry.
std::optional<std::size_t> FileDialog::row_at(const FileDialogLayout& l, std::int32_t px, std::int32_t py) const {
    // The list without its one-pixel border and the scroll bar column; this is the same area that
    // draw fills with rows.
    const Rect area{l.box.x + 13, l.box.y + 36, l.box.width - 42, l.list_height - 2};
    if (!inside(area, px, py)) return std::nullopt;
    const std::int32_t shown = (py - area.y) / FILE_ROW_HEIGHT;
    // The strip under the last drawn row belongs to no row.
    if (shown >= l.rows_shown) return std::nullopt;
    const std::size_t row = scroll + static_cast<std::size_t>(shown);
    if (row >= entries.size()) return std::nullopt;
    return row;
}

// Returns the top and height of the scroll thumb, or nullopt if all entries fit.
std::optional<std::pair<std::int32_t, std::int32_t>> FileDialog::thumb(const FileDialogLayout& l) const {
    const auto count = static_cast<std::int64_t>(entries.size());
    const std::int64_t v = l.rows_shown, t = l.track_length;
    // The track must hold at least THUMB_MIN, because clamp requires its lower bound not to exceed
    // the upper one. v < count also keeps the division below from being by zero.
    if (v >= count || t <= 15) return std::nullopt;
    // With 10 of 40 rows shown and a track of 186, the thumb is 10 * 186 / 40 = 46 high.
    const std::int64_t q = std::clamp<std::int64_t>(v * t / count, THUMB_MIN, t);
    // The free part of the track is shared out over the possible scroll positions: at scroll 15 of
    // 30 the thumb sits 15 * 140 / 30 = 70 pixels down.
    const std::int64_t top = l.box.y + 52 + static_cast<std::int64_t>(scroll) * (t - q) / (count - v);
    return std::pair{static_cast<std::int32_t>(top), static_cast<std::int32_t>(q)};
}

// Uses the same conditions as accept, so the button is greyed when accepting would do nothing.
bool FileDialog::can_accept() const {
    if (save_mode) return !blank(typed_name);
    return selected && *selected < entries.size();
}

void FileDialog::draw(vale_render::FrameBuffer& frame, const ui8::BitmapFonts& fonts) const {
    // Computed afresh from the frame size, so the dialog stays centred when the window changes.
    const FileDialogLayout l =
        file_dialog_layout(save_mode, static_cast<std::int32_t>(frame.width), static_cast<std::int32_t>(frame.height));
    const auto [x, y, w, h] = l.box;
    ui8::draw_bevel_box(frame, l.box);
    frame.fill_rect(l.title_bar.x, l.title_bar.y, static_cast<std::uint32_t>(std::max(0, l.title_bar.width)),
                    static_cast<std::uint32_t>(l.title_bar.height), colour::TITLE);
    ui8::draw_label(frame,
                    label(l.title_bar, save_mode ? "Save Park" : "Load a Saved Park", colour::WHITE, ui8::FONT_DIALOG,
                          ui8::ALIGN_START),
                    fonts);

    frame.fill_rect(l.list.x, l.list.y, static_cast<std::uint32_t>(std::max(0, l.list.width)),
                    static_cast<std::uint32_t>(l.list.height), colour::WHITE);
    ui8::draw_rect_outline(frame, l.list, colour::DISABLED);
    if (entries.empty()) {
        ui8::draw_label(frame,
                        ui8::Label{{x + 13, y + 36, w - 42, l.list_height - 2}, "(No saved parks)", colour::DISABLED,
                                   ui8::FONT_DIALOG, ui8::ALIGN_CENTRE, ui8::ALIGN_CENTRE, false},
                        fonts);
    } else {
        const std::size_t end = std::min(scroll + static_cast<std::size_t>(l.rows_shown), entries.size());
        for (std::size_t row = scroll; row < end; ++row) {
            const std::int32_t row_y = y + 36 + static_cast<std::int32_t>(row - scroll) * FILE_ROW_HEIGHT;
            // An empty selection compares unequal to every row, so nothing is highlighted.
            const bool chosen = selected == row;
            if (chosen)
                frame.fill_rect(x + 13, row_y, static_cast<std::uint32_t>(std::max(0, w - 42)), FILE_ROW_HEIGHT,
                                colour::TITLE);
            ui8::draw_label(frame,
                            label({x + 17, row_y, w - 50, FILE_ROW_HEIGHT}, entries[row].name,
                                  chosen ? colour::WHITE : colour::BLACK, ui8::FONT_DIALOG, ui8::ALIGN_START),
                            fonts);
        }
    }

    frame.fill_rect(l.track.x, l.track.y, 16, static_cast<std::uint32_t>(l.track_length), colour::FACE);
    ui8::draw_bevel_box(frame, l.up_arrow);
    ui8::draw_label(frame, label(l.up_arrow, "^", colour::BLACK, ARROW_FONT, ui8::ALIGN_CENTRE), fonts);
    ui8::draw_bevel_box(frame, l.down_arrow);
    ui8::draw_label(frame, label(l.down_arrow, "v", colour::BLACK, ARROW_FONT, ui8::ALIGN_CENTRE), fonts);
    if (auto t = thumb(l)) ui8::draw_bevel_box(frame, {x + w - 29, t->first, 16, t->second});

    if (save_mode) {
        ui8::draw_label(frame, label(l.name_label, "File name:", colour::BLACK, ui8::FONT_DIALOG, ui8::ALIGN_START),
                        fonts);
        frame.fill_rect(l.name_field.x, l.name_field.y, static_cast<std::uint32_t>(std::max(0, l.name_field.width)),
                        24, colour::WHITE);
        ui8::draw_rect_outline(frame, l.name_field, colour::BLACK);
        // The underscore is the text cursor and is not part of typed_name.
        ui8::draw_label(frame,
                        label({x + 86, y + h - 69, w - 102, 24}, typed_name + "_", colour::BLACK, ui8::FONT_DIALOG,
                              ui8::ALIGN_START),
                        fonts);
    }

    // A frame one pixel outside the accept button, marking it as the one that Return presses.
    ui8::draw_rect_outline(frame, {x + w - 183, y + h - 36, 82, 25}, colour::BLACK);
    ui8::draw_bevel_box(frame, l.accept_button);
    ui8::draw_label(frame,
                    label(l.accept_button, save_mode ? "Save" : "Open",
                          can_accept() ? colour::BLACK : colour::DISABLED, ui8::FONT_DIALOG, ui8::ALIGN_CENTRE),
                    fonts);
    ui8::draw_bevel_box(frame, l.cancel_button);
    ui8::draw_label(frame, label(l.cancel_button, "Cancel", colour::BLACK, ui8::FONT_DIALOG, ui8::ALIGN_CENTRE),
                    fonts);

    // Drawn last so that the question lies on top of the dialog.
    if (overwrite) overwrite->draw(frame, fonts);
}

// Returns the path to use, or nullopt to keep the dialog open. In save mode nullopt can also mean
// that the overwrite question has just been raised.
std::optional<Path> FileDialog::accept() {
    if (!save_mode) {
        if (selected && *selected < entries.size()) return entries[*selected].path;
        return std::nullopt;
    }
    if (blank(typed_name)) return std::nullopt;
    const std::string name = saves::park_file_name(typed_name);
    Path path = save_dir / name;
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // existing file.
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec) {
        // The path travels as the payload of the question, so a Yes uses exactly the file that was
        // asked about.
        overwrite =
            ui8::MessageBox<Path>{fmt::format("{} is already an existing file.|Do you want to overwrite it?", name),
                                  ui8::MessageBoxKind::YesNo, std::move(path), ui8::QuestionSight::question()};
        return std::nullopt;
    }
    return path;
}

void FileDialog::push_char(char32_t c) { append_char(typed_name, c); }

// Handles one input and reports whether the dialog stays open, was cancelled or has a chosen path.
// Coordinates are tested against a layout made from the screen size.
FileDialogOutcome FileDialog::handle_input(const GameInput& input, Rect screen, const ui8::BitmapFonts& fonts,
                                           bool touch) {
    const FileDialogOutcome open{FileDialogOutcome::Open{}};
    auto accepted = [&] {
        std::optional<Path> path = accept();
        return path ? FileDialogOutcome{FileDialogOutcome::Chosen{std::move(*path)}} : open;
    };

    if (overwrite) {
        const ui8::MessageBoxButton button = overwrite->answer(input, screen, fonts);
        if (button == ui8::MessageBoxButton::None) return open;
        // Taken out before reset destroys the box that holds it.
        Path path = std::move(overwrite->payload);
        overwrite.reset();
        if (button == ui8::MessageBoxButton::Yes) return {FileDialogOutcome::Chosen{std::move(path)}};
        // Any other answer returns to the dialog with the typed name unchanged.
        return open;
    }

    const FileDialogLayout l = file_dialog_layout(save_mode, screen.width, screen.height);
    const auto [x, y, w, h] = l.box;
    const auto count = static_cast<std::int64_t>(entries.size());
    const std::int64_t v = l.rows_shown, t = l.track_length, big_l = l.list_height;
    // Scroll changes go through here and are clamped: 40 entries with 10 shown allow 0 to 30, and
    // a list that fits allows only 0.
    auto scroll_to = [&](std::int64_t s) {
        scroll = static_cast<std::size_t>(std::clamp<std::int64_t>(s, 0, std::max<std::int64_t>(0, count - v)));
    };
    // Signed, so one step up from the first row gives -1, which scroll_to clamps, instead of
    // wrapping around.
    const auto current = static_cast<std::int64_t>(scroll);

    switch (input.kind) {
        case GameInputKind::Move: {
            if (thumb_drag && v < count && big_l > THUMB_LIST_MIN) {
                // Must match the height worked out in thumb. A list higher than THUMB_LIST_MIN has
                // a track of at least 16, so the clamp bounds are in order.
                const std::int64_t q = std::clamp<std::int64_t>(v * t / count, THUMB_MIN, t);
                if (q < t) {
                    const std::int64_t track_top = y + 52;
                    // thumb_drag holds the distance from the thumb's top to where it was grabbed,
                    // so the thumb does not jump under the pointer.
                    const std::int64_t top = std::clamp<std::int64_t>(input.y - *thumb_drag, track_top, track_top + t - q);
                    // The reverse of the formula in thumb, rounded to the nearest row: 70 pixels
                    // down with 140 free and 30 positions gives (2100 + 70) / 140 = 15.
                    scroll_to(((top - track_top) * (count - v) + (t - q) / 2) / (t - q));
                } else {
                    // The thumb fills the whole track, so there is no free length to divide by.
                    scroll_to(0);
                }
            }
            // A touch on a row that drags (scrolls the list, say) is no tap:
            // no first tap of a double tap, whatever comes within its time.
            if (touch && row_press) {
                const std::int64_t dx = std::int64_t{input.x} - row_press->first;
                const std::int64_t dy = std::int64_t{input.y} - row_press->second;
                // Comparing squares avoids a root, and the 64-bit differences keep the squares
                // from overflowing.
                if (dx * dx + dy * dy >= TAP_SLOP_SQUARED) {
                    last_click.reset();
                    row_press.reset();
                }
            }
            if (list_drag) {
                auto& [last_y, gathered] = *list_drag;
                // Moving up gathers a positive distance, so the list follows the pointer and shows
                // later rows.
                gathered += last_y - input.y;
                if (gathered >= FILE_ROW_HEIGHT || gathered <= -FILE_ROW_HEIGHT) {
                    scroll_to(static_cast<std::int64_t>(scroll) + gathered / FILE_ROW_HEIGHT);
                    // The rest below one row is kept, so a slow drag made of small moves still
                    // scrolls. The remainder keeps its sign in both directions.
                    gathered %= FILE_ROW_HEIGHT;
                }
                last_y = input.y;
            }
            return open;
        }
        case GameInputKind::Press: {
            const std::int32_t px = input.x, py = input.y;
            // The two buttons are 23 pixels high and are tested first, then the scroll bar column,
            // then the rows.
            const bool button_row = py >= y + h - 35 && py < y + h - 12;
            if (button_row && px >= x + w - 92 && px < x + w - 12) return {FileDialogOutcome::Cancelled{}};
            if (button_row && px >= x + w - 182 && px < x + w - 102) return accepted();
            if (px >= x + w - 29 && px < x + w - 13) {
                if (py >= y + 36 && py < y + 52) {
                    scroll_to(current - 1);
                } else if (py >= y + big_l + 18 && py < y + big_l + 34) {
                    scroll_to(current + 1);
                } else if (py >= y + 52 && py < y + 52 + t && big_l > THUMB_LIST_MIN && v < count) {
                    if (auto th = thumb(l)) {
                        if (py < th->first) {
                            // A press on the track beside the thumb moves one row, just as the
                            // arrows do, not a whole page.
                            scroll_to(current - 1);
                        } else if (py >= th->first + th->second) {
                            scroll_to(current + 1);
                        } else {
                            // Remembers where within the thumb the press landed; Move uses it
                            // until the press ends.
                            thumb_drag = py - th->first;
                        }
                    }
                }
                return open;
            }
            if (px >= x + 13 && px < x + w - 29 && py >= y + 36 && py < y + 36 + big_l - 2) {
                // Only a list too long to fit can be dragged. The drag may also start on the strip
                // below the last row, where row_at finds nothing.
                if (v < count) list_drag = std::pair{py, 0};
                if (auto row = row_at(l, px, py)) {
                    // By the presses' own times: two presses a second apart
                    // that reach the game at once, after a stall, are two
                    // clicks.
                    const std::uint64_t now = input.time_ms;
                    // The check that now is not earlier comes first because the unsigned
                    // difference would otherwise wrap to a huge value.
                    const bool double_click = last_click && last_click->first == *row && now >= last_click->second &&
                                              now - last_click->second <= DOUBLE_CLICK_MS;
                    selected = *row;
                    // A click on an entry offers its name for saving. This happens before
                    // accepted() below, so a double click saves under that name and raises the
                    // overwrite question if the file is there.
                    if (save_mode) typed_name = entries[*row].name;
                    last_click = std::pair{*row, now};
                    // The starting point against which Move measures whether a touch has become a
                    // drag.
                    row_press = std::pair{px, py};
                    if (double_click) return accepted();
                }
            }
            return open;
        }
        case GameInputKind::Key: {
            const std::int32_t code = input.x;
            if (code == KEY_BACKSPACE) {
                // Removes a whole character, which may be several bytes. Loading has no name
                // field, so the key does nothing there.
                if (save_mode) pop_char(typed_name);
                return open;
            }
            // Only a press accepts or cancels: a key held since before the
            // dialog opened (the Return that answered the question before it)
            // does nothing to it. The name's keys keep repeating.
            if (code == 10 || code == KEY_ENTER) return input.repeat ? open : accepted();
            if (code == KEY_ESCAPE) return input.repeat ? open : FileDialogOutcome{FileDialogOutcome::Cancelled{}};
            // Skips the control characters, 0 to 31 and 127 to 159, as well as values beyond
            // Unicode.
            if (save_mode && code >= 32 && !(code >= 127 && code <= 159) && code <= 0x10FFFF) {
                const auto c = static_cast<char32_t>(code);
                // The limit counts characters, not bytes, so accented letters use up no more of it
                // than plain ones.
                if (!forbidden_in_name(c) && char_count(typed_name) < MAX_TYPED_NAME) push_char(c);
            }
            return open;
        }
        // A positive wheel value moves towards the end of the list, by that many rows.
        case GameInputKind::Wheel: scroll_to(current + input.x); return open;
        case GameInputKind::Direction:
        case GameInputKind::Pan: return open;
        default:
            // Other kinds of input end whatever press was under way. last_click outlives them,
            // apart from Cancel, because a double click needs it after the first release.
            thumb_drag.reset();
            list_drag.reset();
            row_press.reset();
            // A press cut off (the focus went, Escape) clicked nothing: the
            // next press on the row is a first click.
            if (input.kind == GameInputKind::Cancel) last_click.reset();
            return open;
    }
}

}  // namespace vale_game::ui
