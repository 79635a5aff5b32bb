// The shell's side of the window: window state changes, the routing of input
// to the screen, the Back key, captions and long presses, and the requests
// handed back to the window loop.

#include <algorithm>
#include <type_traits>

#include "vale_base/log.hpp"
#include "vale_game/saves.hpp"
#include "vale_game/shell/shell.hpp"

namespace vale_game::shell {

using vale_platform::Control;
using vale_platform::InputEvent;

namespace {

// Every way a press ends before its release, as the game hears it: the
// window system took it back (the platform cancels it when the focus goes,
// the window is minimised, hidden or suspended, or its size changes on a
// touch screen), the focus went or the game was suspended, the window's size
// changed on a touch screen, or Back or Escape was pressed. Each ends it
// alike (`Shell::end_press`), whatever takes the input then: a press the
// screen held while a menu opened over it would otherwise outlive the menu.
bool ends_press(const InputEvent& event, bool touch) {
    using vale_platform::Key;
    if (const auto* c = event.get<InputEvent::PointerCancelled>())
        return c->button.kind == vale_platform::MouseButton::Kind::Left;
    if (const auto* t = event.get<InputEvent::Touch>()) return t->phase == vale_platform::TouchPhase::Cancelled;
    if (const auto* f = event.get<InputEvent::Focus>()) return !f->gained;
    if (const auto* k = event.get<InputEvent::Key>())
        return k->pressed && (k->key.code == Key::Code::Escape || k->key.code == Key::Code::Back);
    return event.get<InputEvent::Suspended>() || (touch && event.get<InputEvent::Resized>());
}

// The window system's own end of a press: nothing more to tell the screen.
bool is_cancel(const InputEvent& event) {
    const auto* t = event.get<InputEvent::Touch>();
    return event.get<InputEvent::PointerCancelled>() || (t && t->phase == vale_platform::TouchPhase::Cancelled);
}

}  // namespace

void Shell::handle_input(const InputEvent& event, Control& control) {
    context.pixels_per_point = control.pixels_per_point;
    context.insets = control.insets;
    context.input_ms = event.time_ms();
    player_clock_at(event.time_ms());
    cover_question();
    if (ends_press(event, context.touch)) end_press();
    window_event(event);
    sync_window_size(control);

    const auto* key = event.get<InputEvent::Key>();
    const bool back = key && key->pressed && key->key.code == vale_platform::Key::Code::Back;
    if (!is_cancel(event) && !(back && back_key()) && !screen_input_held()) {
        std::vector<GameInput> inputs;
        std::optional<std::vector<OpenQuestion>> forms_before;
        if (const auto* touch = event.get<InputEvent::Touch>()) {
            // The first touch switches the game to touch mode for the rest of the run.
            if (!context.touch) forms_before = switch_to_touch();
            inputs = translate_pointer_event(touch_state, touch->id, touch->phase, touch->x, touch->y);
        } else {
            inputs = translate_window_event(event);
        }
        for (GameInput input : inputs) {
            if (input.kind == GameInputKind::None) break;
            input.time_ms = event.time_ms();
            // The release of a press that ended before it, or that the
            // screen never heard (a menu took the input then): nothing acts.
            if (input.kind == GameInputKind::Release && !press_held) continue;
            dispatch_input(input);
        }
        // The touch that switched answered a question in the form the player
        // saw it in; from now on it shows in the other.
        if (forms_before) shown_in_new_form(*forms_before);
    }
    drop_caption_gone();
    update_cursor(control);
}

// The screen drops what the press began (a pan, a drag, an aim, a card held)
// and the caption it put up goes with it; the fingers are forgotten, and the
// release that may still come acts on nothing. Nothing happens where no press
// is held.
void Shell::end_press() {
    const bool held = press_held || !touch_state.points.empty();
    touch_state.clear();
    long_press.pending = false;
    if (held) dispatch_input(GameInput::cancel());
}

std::vector<Shell::OpenQuestion> Shell::switch_to_touch() {
    std::vector<OpenQuestion> before = open_questions();
    context.touch = true;
    // The touch bar and the game menu take over from the desktop menu bar,
    // which goes with whatever it showed.
    if (auto* park = park_of(screen)) park->menu_bar.close();
    return before;
}

// A question drawn now in its other form (the 8-bit box as the touch
// confirmation), with its buttons elsewhere, is a question shown anew: the
// player reads it again from the first picture of the new form.
void Shell::shown_in_new_form(const std::vector<OpenQuestion>& before) {
    for (const OpenQuestion& q : open_questions()) {
        const auto was =
            std::find_if(before.begin(), before.end(), [&](const OpenQuestion& b) { return b.sight == q.sight; });
        if (was != before.end() && was->overlay != q.overlay) q.sight->out_of_sight();
    }
}

void Shell::lose_focus() {
    context.focused = false;
    if (auto* park = park_of(screen)) park->held_keys = 0;
}

void Shell::window_event(const InputEvent& event) {
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, InputEvent::Focus>) {
                if (e.gained) {
                    context.focused = true;
                } else {
                    lose_focus();
                    // Seen again only once the window has the focus back.
                    questions_out_of_sight();
                }
            } else if constexpr (std::is_same_v<T, InputEvent::Resized>) {
                window_size = std::pair{e.width, e.height};
                const auto [w, h] = logical_size();
                context.logical_size = {w, h};
                if (auto* park = park_of(screen)) park->resize(context);
                // In touch mode a change of size ends the presses held (above),
                // and the controls may move: a caption shown would stay over
                // whatever now lies at its place.
                if (context.touch) hide_caption();
            } else if constexpr (std::is_same_v<T, InputEvent::Suspended>) {
                lose_focus();
                // Sets `paused` also without an output, so that resuming pairs up.
                context.sound_player.suspend();
                if (park_of(screen)) {
                    if (auto saved = saves::autosave(context); !saved)
                        vale_base::log_warn(LOG_TARGET, "suspend autosave failed: {}", saved.error().message());
                }
            } else if constexpr (std::is_same_v<T, InputEvent::Resumed>) {
                context.sound_player.resume();
                context.focused = true;
            } else if constexpr (std::is_same_v<T, InputEvent::CloseRequested>) {
                if (auto* park = park_of(screen)) {
                    park->confirm_exit(context);
                } else {
                    context.quit = true;
                }
            } else if constexpr (std::is_same_v<T, InputEvent::Hidden>) {
                // Nothing of it shows again at the restore, as after a resize.
                hide_caption();
                // Seen again only from the first picture after the restore.
                questions_out_of_sight();
            } else if constexpr (std::is_same_v<T, InputEvent::Exposed>) {
                // The window system had lost the picture (after a restore it
                // draws the window again only a moment later): a question is
                // seen again only from the picture presented after this.
                questions_out_of_sight();
            }
        },
        event.value());
}

void Shell::sync_window_size(const Control& control) {
    if (control.window_size == window_size) return;
    window_size = control.window_size;
    const auto [w, h] = logical_size();
    context.logical_size = {w, h};
    if (auto* park = park_of(screen)) park->resize(context);
}

bool Shell::back_key() {
    if (context.settings_open) {
        context.settings_open = false;
        return true;
    }
    if (auto* menu = std::get_if<screens::MainMenu>(&screen)) return menu->close_dialogs(context);
    if (auto* name = std::get_if<screens::NameScreen>(&screen)) {
        if (!name->editor_open) return false;
        name->editor_open = false;
        name->editor_focus = false;
        return true;
    }
    if (auto* park = park_of(screen)) return park->close_for_back(context);
    return false;
}

bool Shell::screen_input_held() const {
    if (context.settings_open) return true;
    if (const auto* menu = std::get_if<screens::MainMenu>(&screen)) return menu->overlay_takes_input(context);
    if (const auto* name = std::get_if<screens::NameScreen>(&screen)) return name->editor_open;
    if (const auto* park = park_of(screen)) return park->overlay_takes_input(context);
    return false;
}

void Shell::dispatch_input(const GameInput& input) {
    context.input_ms = input.time_ms;
    player_clock_at(input.time_ms);
    cover_question();
    auto end_long_press = [&] {
        long_press.pending = false;
        long_press.captioned = false;
    };
    // Held still long enough by the times the player pressed and then lifted
    // or moved, though the steps never saw it held (both came in one burst,
    // after a stall): the caption shows as it would have while held.
    const bool held_long = long_press.pending && input.time_ms >= long_press.pressed_at &&
                           input.time_ms - long_press.pressed_at >= LONG_PRESS_MS;
    // Played slowly, its caption would have shown at the long-press time and
    // stayed its time from there, whether or not it is still up now.
    const std::uint64_t long_press_player_until = long_press.pressed_at + LONG_PRESS_MS + CAPTION_MS;
    switch (input.kind) {
        case GameInputKind::Move: {
            context.pointer = {input.x, input.y};
            const std::int64_t dx = std::int64_t{input.x} - long_press.x;
            const std::int64_t dy = std::int64_t{input.y} - long_press.y;
            if (long_press.pending && dx * dx + dy * dy >= LONG_PRESS_SLOP_SQUARED) {
                if (held_long)
                    show_long_press_caption(long_press_player_until);
                else
                    end_long_press();
            }
            break;
        }
        case GameInputKind::Press:
            context.pointer = {input.x, input.y};
            press_held = true;
            if (context.touch) long_press = {true, input.x, input.y, context.time_ms, input.time_ms};
            break;
        case GameInputKind::Release:
            context.pointer = {input.x, input.y};
            press_held = false;
            if (held_long) show_long_press_caption(long_press_player_until);
            end_long_press();
            break;
        case GameInputKind::Cancel:
            // A release leaves the caption up for its time; a cancel ends the
            // press as if it never was, the caption it put up too.
            press_held = false;
            if (long_press.captioned) hide_caption();
            end_long_press();
            break;
        default: break;
    }

    apply_action(screen_handle_input(screen, input, context));
    sync_logical_size();

    if (context.caption_request) {
        context.caption_request = false;
        if (auto caption = caption_at(context.pointer[0], context.pointer[1]))
            show_caption_until(std::move(caption), context.pointer, context.time_ms + CAPTION_MS,
                               player_ms + CAPTION_MS);
    } else if ((input.kind == GameInputKind::Move || input.kind == GameInputKind::Press) && !context.touch) {
        // Desktop hover captions have no expiry: they stay while the pointer
        // rests on the item, and one the player dismissed stays dismissed
        // until another item is reached.
        auto caption = caption_at(context.pointer[0], context.pointer[1]);
        const bool had = tooltip.text.has_value();
        const bool same_item = had && caption && caption->id == tooltip_id;
        if (!same_item && (had || caption)) {
            tooltip.dismissed = false;
            tooltip_expiry.reset();
            tooltip_player_expiry.reset();
        }
        set_caption(std::move(caption), context.pointer);
    }
    if (context.hide_tooltip) {
        context.hide_tooltip = false;
        tooltip.dismissed = true;
        tooltip_expiry.reset();
        tooltip_player_expiry.reset();
    }
    drop_caption_gone();
}

std::optional<Caption> Shell::caption_at(std::int32_t x, std::int32_t y) {
    // A window of the overlay that holds the input (the settings, the touch
    // name editor, file picker, game menu and questions) covers the screen.
    if (screen_input_held()) return std::nullopt;
    if (std::holds_alternative<screens::NameScreen>(screen) || std::holds_alternative<screens::LocationScreen>(screen))
        return screens::front_screen_tooltip(x, y, screens::BACK_BUTTON, screens::NEXT_CAPTION);
    if (std::holds_alternative<screens::MapChoiceScreen>(screen))
        return screens::front_screen_tooltip(x, y, screens::MAP_CHOICE_BACK_BUTTON, screens::START_CAPTION);
    if (auto* park = park_of(screen)) return park->update_tooltip(x, y, context);
    return std::nullopt;
}

void Shell::set_caption(std::optional<Caption> caption, std::array<std::int32_t, 2> at) {
    // Whatever shows now, it is no longer the held press's caption.
    long_press.captioned = false;
    if (!caption) {
        tooltip.text.reset();
        tooltip_id = 0;
    } else {
        tooltip.text = std::move(caption->text);
        tooltip.anchor = caption->anchor;
        tooltip.above = caption->above;
        tooltip_id = caption->id;
        tooltip_point = at;
    }
    if (caption_changed) caption_changed();
}

void Shell::hide_caption() {
    tooltip_expiry.reset();
    tooltip_player_expiry.reset();
    tooltip.dismissed = false;
    set_caption(std::nullopt, {});
}

bool Shell::show_caption_until(std::optional<Caption> caption, std::array<std::int32_t, 2> at, std::uint64_t until,
                               std::uint64_t player_until) {
    if (!caption || player_ms >= player_until) return false;
    // Before it is set: whoever follows the captions sees it whole.
    tooltip.dismissed = false;
    tooltip_expiry = until;
    tooltip_player_expiry = player_until;
    set_caption(std::move(caption), at);
    return true;
}

void Shell::player_clock_at(std::uint64_t t) {
    player_ms = std::max(player_ms, t);
    if (tooltip_player_expiry && player_ms >= *tooltip_player_expiry) hide_caption();
}

std::vector<Shell::OpenQuestion> Shell::open_questions() {
    std::vector<OpenQuestion> open;
    const bool settings = context.settings_open;
    const auto dialog_asks = [&](std::optional<ui::FileDialog>& d) {
        if (d && d->overwrite) open.push_back({&d->overwrite->sight, false, settings});
    };
    const auto picker_asks = [&](std::optional<overlay::FilePicker>& p) {
        if (p && p->asking()) open.push_back({&p->sight, true, settings});
    };
    if (auto* park = park_of(screen)) {
        if (park->message_box && park->message_box->sight.guards())
            open.push_back({&park->message_box->sight, context.touch, park->question_covered(context)});
        dialog_asks(park->file_dialog);
        picker_asks(park->file_picker);
    } else if (auto* menu = std::get_if<screens::MainMenu>(&screen)) {
        dialog_asks(menu->file_dialog);
        picker_asks(menu->file_picker);
    }
    return open;
}

void Shell::cover_question() {
    for (const OpenQuestion& q : open_questions())
        if (q.covered || !context.focused) q.sight->out_of_sight();
}

void Shell::questions_out_of_sight() {
    for (const OpenQuestion& q : open_questions()) q.sight->out_of_sight();
}

void Shell::shown(std::uint64_t at_ms) {
    for (const OpenQuestion& q : open_questions()) q.sight->shown(at_ms);
}

void Shell::shown_as_it_stands(std::uint64_t at_ms) {
    for (const OpenQuestion& q : open_questions()) {
        if (q.covered || !context.focused) {
            q.sight->out_of_sight();
        } else {
            q.sight->drawn();
            q.sight->shown(at_ms);
        }
    }
}

void Shell::drop_caption_gone() {
    if (!tooltip.text) return;
    const auto offered = caption_at(tooltip_point[0], tooltip_point[1]);
    if (!offered || offered->id != tooltip_id) hide_caption();
}

void Shell::update_cursor(Control& control) {
    std::optional<std::uint16_t> wanted;
    if (const auto* park = park_of(screen); park && !context.settings_open && !context.touch) {
        const std::uint8_t tool = park->cursor_tool(context);
        if (tool < TOOL_CURSORS.size()) wanted = TOOL_CURSORS[tool];
    }
    if (wanted) {
        if (!control.cursor || control.cursor->id != *wanted) {
            if (const auto* image = context.data->cursor(*wanted)) {
                control.set_cursor(vale_platform::CursorRequest{image->rgba, image->width, image->height,
                                                                image->hotspot_x, image->hotspot_y, *wanted});
            } else {
                control.set_cursor(std::nullopt);
            }
        }
    } else if (control.cursor) {
        control.set_cursor(std::nullopt);
    }

    if (auto fit = std::exchange(context.fit_request, std::nullopt); fit && *fit != control.fit) {
        control.fit = *fit;
        control.redraw = true;
    }
    if (auto full = std::exchange(context.fullscreen_request, std::nullopt); full && *full != control.fullscreen)
        control.fullscreen = *full;
    if (context.minimize_request) {
        context.minimize_request = false;
        control.minimize = true;
    }
    if (context.quit) control.exit = true;
}

}  // namespace vale_game::shell
