/*
 * Runs the open park screen: it takes player input, moves the view, and turns clicks into commands
 * for the simulation. Input passes down a chain of layers, from file dialog and message box
 * through scenes, menus and popups to the panels and the map, and a layer that takes a press ends
 * the chain. Map clicks reach apply_tool, which sends a command and gives the resulting events to
 * the advisor. Press, move and release share the drag, scroll and card state, so whatever a press
 * begins must be ended by release or Cancel. Leaving the screen is reported to the caller through
 * ScreenAction.
 */
#include "vale_game/park/park_view.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "vale_base/log.hpp"
#include "vale_game/overlay/certificate.hpp"
#include "vale_game/overlay/dialogs.hpp"
#include "vale_game/park/dispatch.hpp"
#include "vale_game/park/export.hpp"
#include "vale_game/saves.hpp"
#include "vale_render/draw.hpp"

// The park view's state, its input chain, the tools and the menu commands.

namespace vale_game::park {

using vale_sim::Command;
namespace cmd = vale_sim::cmd;

namespace {

Rect frame_rect(const common::GameContext& ctx) {
    const auto w = static_cast<std::int32_t>(ctx.logical_size[0]);
    const auto h = static_cast<std::int32_t>(ctx.logical_size[1]);
    // A size that turns negative as a signed number falls back to the standard frame, so the
    // layout code does not get negative widths.
    if (w < 0 || h < 0) return {0, 0, static_cast<std::int32_t>(common::FRAME_WIDTH), static_cast<std::int32_t>(common::FRAME_HEIGHT)};
    return {0, 0, w, h};
}

bool same_rect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void set_no_peeks(common::GameContext& ctx, std::uint8_t popup) {
    // The simulation only needs to know whether any popup is open.
    (void)dispatch_request(ctx, cmd::SetNoPeeks{popup != PEEKS_NONE});
}

}  // namespace

// Takes the size from the first byte of a people record. Unknown types, other kinds of record and
// a stored 0 all count as 1, so callers can rely on at least one cell.
std::uint8_t footprint_size(const vale_sim::Catalog& catalog, vale_sim::ObjectType type) {
    const auto* record = catalog.object_type(type);
    if (record == nullptr) return 1;
    if (const auto* people = record->body.get<vale_formats::ObjectBody::People>()) {
        return std::max<std::uint8_t>(people->people_bytes[0], 1);
    }
    return 1;
}

ParkView::ParkView(common::GameContext& ctx) : advisor(make_advisor(ctx)) {
    auto& sp = ctx.sound_player;
    sp.active = true;
    sp.set_music();
    sp.in_park = true;
    sp.set_music();
    view_rect = frame_rect(ctx);
    const auto& entrance = ctx.simulation.world().park.entrance;
    // The view starts from the park entrance's cell.
    origin_x = static_cast<std::int32_t>(entrance.x);
    origin_y = static_cast<std::int32_t>(entrance.y);
    const std::uint64_t now = ctx.time_ms;
    // The timers hold absolute times on the ctx.time_ms clock, so they have to be compared with
    // that same clock.
    next_tick_at = now + PARK_TICK_MS;
    last_update_ms = now;
    mail_check_at = now + MAIL_CHECK_MS;
    bird_song_at = now + BIRD_SONG_MS;
    // Setting the lowest bit keeps the seed from being zero. A clock value too large for 32 bits,
    // after about 49 days of milliseconds, gives the seed 1.
    rng = now <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(now) | 1u : 1u;
    mail_seen = ctx.mail_seen;
}

void ParkView::resize(common::GameContext& ctx) {
    const Rect wanted = frame_rect(ctx);
    // An unchanged size returns early, which makes repeated calls cheap and leaves the tray's page
    // alone.
    if (same_rect(view_rect, wanted)) return;
    view_rect = wanted;
    if (tray) {
        tray->per_page = cards_per_page(view_rect.width);
        // A wider view fits more cards on a page and so can need fewer pages. The page number is
        // cut back to the last one, or the tray could be left showing a page past its end.
        tray->page = std::min(tray->page, tray->pages() - 1);
    }
    // The popup's rectangles depend on the view, but its rendered image does not, so a new layout
    // is enough.
    if (park_map) park_map->layout(view_rect);
}

// Built from the current origin at each call. Code that moves the origin must ask again before
// turning screen points into cells.
vale_render::Viewport ParkView::viewport() const {
    return {view_rect.x, view_rect.y, view_rect.width, view_rect.height, origin_x, origin_y};
}

// ---- input --------------------------------------------------------------

ScreenAction ParkView::handle_input(const GameInput& input, common::GameContext& ctx) {
    if (file_dialog) {
        // While a dialog takes the input, the release of a direction key does not reach the switch
        // below. Clearing the held keys here keeps the view from scrolling on after the dialog
        // closes.
        held_keys = 0;
        const auto outcome = file_dialog->handle_input(input, frame_rect(ctx), ctx.fonts, ctx.touch);
        if (outcome.is_open()) return ScreenAction::None;
        // The mode and path are copied out and the dialog is closed before the result is acted on,
        // because finishing may put up a message box or leave the screen.
        const DialogMode mode = dialog_mode;
        std::optional<Path> chosen;
        if (const Path* p = outcome.chosen()) chosen = *p;
        file_dialog.reset();
        return chosen ? finish_file_dialog(mode, *chosen, ctx) : ScreenAction::None;
    }
    if (message_box) {
        held_keys = 0;
        // The menu bar still follows the mouse under a message box, although presses go to the box
        // alone.
        if (input.kind == GameInputKind::Move && !ctx.touch)
            menu_bar.hover(input.x, input.y, ctx.fonts, menu_bar_state_of(ctx));
        return answer_message_box(message_box->answer(input, frame_rect(ctx), ctx.fonts), ctx);
    }
    switch (input.kind) {
        case GameInputKind::Press: return press(input.x, input.y, ctx);
        case GameInputKind::Release: release(input.x, input.y, ctx); break;
        case GameInputKind::Move: move(input.x, input.y, ctx); break;
        case GameInputKind::Key: key(input.x, ctx); break;
        case GameInputKind::Direction: {
            // One bit for each of eight directions, so several keys can be held together:
            // direction 2 is bit value 4, and its release clears that bit and leaves the others.
            const auto bit = static_cast<std::uint8_t>(1u << (input.direction & 7));
            if (!input.pressed) {
                held_keys &= static_cast<std::uint8_t>(~bit);
            } else if (ctx.focused && !ctx.settings_open && !about && popup == Popup::None && !menu_bar.open &&
                       !advisor->scene_playing()) {
                held_keys |= bit;
            } else {
                // A direction pressed while something covers the park drops the other held
                // directions too, so none of them resumes later.
                held_keys = 0;
            }
            break;
        }
        case GameInputKind::Wheel:
            // The event carries the wheel amount in x, so the position has to come from the stored
            // pointer.
            if (!about && pda) pda->scroll(input.x, ctx.pointer[0], ctx.pointer[1], ctx);
            break;
        case GameInputKind::Pan:
            if (popup == Popup::None && !about && !advisor->scene_playing()) {
                // Panning takes over from whatever the press had begun. The held tool, the card
                // press and the compass scroll are dropped so that one gesture does not also
                // place, select or scroll.
                drag_tool = NO_TOOL;
                card_press.reset();
                if (scroll_dir != NOT_SCROLLING) {
                    scroll_dir = NOT_SCROLLING;
                    ctx.sound_player.stop_loop();
                }
                pan_by(static_cast<float>(input.x), static_cast<float>(input.y), ctx);
            }
            break;
        case GameInputKind::Cancel:
            // The sound is stopped before the state is cleared, since that state is what tells
            // whether the loop is playing.
            if (scroll_dir != NOT_SCROLLING || (park_map && park_map->dragging)) ctx.sound_player.stop_loop();
            scroll_dir = NOT_SCROLLING;
            if (park_map) park_map->dragging = false;
            drag_tool = NO_TOOL;
            // Unlike release, this ends a touch press without applying its tool.
            drag_state = DragState::NoPress;
            pan_rest = {};
            card_press.reset();
            if (pda) pda->cancel_drag(ctx);
            break;
        case GameInputKind::None: break;
    }
    return ScreenAction::None;
}

ScreenAction ParkView::answer_message_box(ui8::MessageBoxButton button, common::GameContext& ctx) {
    using ui8::MessageBoxButton;
    // No button means that the question is still open, so the box stays.
    if (button == MessageBoxButton::None || !message_box) return ScreenAction::None;
    // The purpose is read first because the reset destroys the box that holds it.
    const MessagePurpose purpose = message_box->payload;
    message_box.reset();
    switch (purpose) {
        case MessagePurpose::ExitQuestion:
            if (button == MessageBoxButton::Yes) return ScreenAction::Quit;
            break;
        case MessagePurpose::SaveBeforeLeaving:
            // Cancel matches neither line, so the box closes and the park goes on. Yes quits
            // later, once the save has succeeded.
            if (button == MessageBoxButton::Yes) open_file_dialog(DialogMode::SaveThenQuit, ctx);
            if (button == MessageBoxButton::No) return ScreenAction::Quit;
            break;
        case MessagePurpose::GiveUp:
            if (button == MessageBoxButton::Yes) return ScreenAction::ToName;
            break;
        case MessagePurpose::Information: break;
    }
    return ScreenAction::None;
}

ScreenAction ParkView::press(std::int32_t x, std::int32_t y, common::GameContext& ctx) {
    // During a scene a press does no more than ask the scene to end; it does not reach the
    // controls underneath.
    if (advisor->scene_playing()) {
        advisor->request_end();
        return ScreenAction::None;
    }
    if (advisor->peek_hit(x, y)) return ScreenAction::None;
    // Touch mode offers the menus on the touch bar and in the game menu: the
    // desktop bar stays hidden, and a press along the top edge goes to what
    // lies under it.
    const std::uint8_t id = ctx.touch ? ui8::MENU_NOT_TAKEN : menu_bar.press(x, y, ctx.fonts, menu_bar_state_of(ctx));
    // The menu bar's answer has three cases: a number below the command count is a command to run,
    // MENU_TAKEN is a press that the bar used itself, and anything else passes on to the layers
    // below.
    if (id < ui8::MENU_COMMAND_COUNT) {
        run_menu_command(id, ctx);
        return ScreenAction::None;
    }
    if (id == ui8::MENU_TAKEN) {
        if (menu_bar.open) held_keys = 0;
        return ScreenAction::None;
    }
    if (about) {
        // The box is laid out as 640 by 480 and centred, so the press is moved into its
        // coordinates. In a view of 800 by 600 the offsets are 80 and 60, which puts the button at
        // x 237 to 303 and y 417 to 480. Presses elsewhere are swallowed.
        const std::int32_t bx = x - (view_rect.width - 640) / 2, by = y - (view_rect.height - 480) / 2;
        if (bx >= 157 && bx <= 223 && by >= 357 && by <= 420) {
            about.reset();
            // The About box can lie over the computer, which still needs its own peeks state when
            // the box goes away.
            set_no_peeks(ctx, popup == Popup::Computer ? PEEKS_COMPUTER : PEEKS_NONE);
        }
        return ScreenAction::None;
    }
    if (popup == Popup::ParkMap) {
        (void)park_map_press(x, y, ctx);
        return ScreenAction::None;
    }
    if (popup == Popup::Computer && pda) {
        // The computer reports closing or printing as a result, and the view acts on it after the
        // call has returned. That way the pda object is not destroyed while its own method is
        // running.
        const auto result = pda->press(x, y, ctx);
        if (std::holds_alternative<PdaClosed>(result)) {
            pda.reset();
            popup = Popup::None;
            set_no_peeks(ctx, PEEKS_NONE);
        } else if (const auto* print = std::get_if<PdaPrint>(&result)) {
            const auto written = export_pda_page(*pda, print->title, ctx);
            if (written) {
                show_message(fmt::format("{} saved to {}.", print->title, written->string()), ui8::MessageBoxKind::Ok,
                             MessagePurpose::Information);
            } else {
                show_message(fmt::format("Could not save {}: {}", print->title, written.error()),
                             ui8::MessageBoxKind::Ok, MessagePurpose::Information);
            }
        }
        return ScreenAction::None;
    }
    const PanelLayout p = panels();
    if (contains(p.compass, x, y)) {
        const std::int32_t dx = x - p.compass_centre_x, dy = y - p.compass_centre_y;
        // The rectangle spans 42 pixels to each side of the centre, so the squared distance is at
        // most 3528, well under the outer limit of 7055. A press here is therefore either the
        // centre or a real direction.
        if (compass_zone(dx, dy) == COMPASS_CENTRE) {
            toggle_panels(ctx);
        } else {
            scroll_dir = compass_direction(dx, dy);
            ctx.sound_player.play_loop(sounds::SCROLL_LOOP);
        }
        return ScreenAction::None;
    }
    if (!panels_hidden) {
        for (std::size_t i = 0; i < p.right_buttons.size(); ++i) {
            if (contains(p.right_buttons[i], x, y)) {
                select_tool(static_cast<std::uint8_t>(i), ctx);
                return ScreenAction::None;
            }
        }
        // Touch uses the taller strip targets; the buttons are the same in both modes.
        const auto& strips = ctx.touch ? p.touch_strip_targets : p.strip_targets;
        for (std::size_t i = 0; i < p.category_buttons.size(); ++i) {
            if (contains(p.category_buttons[i], x, y)) {
                // Button i goes through CATEGORY_ORDER to find its category, while the strip
                // beside it passes its position i unchanged.
                open_category(common::CATEGORY_ORDER[i], ctx);
                return ScreenAction::None;
            }
            if (contains(strips[i], x, y)) {
                toggle_map_category(ctx, static_cast<unsigned>(i));
                return ScreenAction::None;
            }
        }
    }
    if (click_card_tray(x, y, ctx)) return ScreenAction::None;
    // With the mouse, a press in a gap between bar buttons stops here. With touch it goes on to
    // the map.
    if (contains(view_rect, x, y) && (ctx.touch || !blocks_map(x, y))) press_on_map(x, y, ctx);
    return ScreenAction::None;
}

void ParkView::release(std::int32_t x, std::int32_t y, common::GameContext& ctx) {
    if (scroll_dir != NOT_SCROLLING) {
        scroll_dir = NOT_SCROLLING;
        ctx.sound_player.stop_loop();
    }
    if (park_map && park_map->dragging) {
        park_map->dragging = false;
        ctx.sound_player.stop_loop();
    }
    drag_tool = NO_TOOL;
    if (drag_state != DragState::NoPress) {
        // Read before the state is cleared, because the choice below depends on whether the finger
        // moved.
        const bool dragged = drag_state == DragState::Dragging;
        drag_state = DragState::NoPress;
        pan_rest = {};
        std::optional<std::pair<std::int32_t, std::int32_t>> at;
        // A tap acts where the finger went down, so a small slip does not change the target.
        // Placing on release acts where the finger was lifted. A press that was meant for panning
        // sets no point and applies nothing.
        if (touch_action == TouchAction::ActUnlessMoved && !dragged) at = {press_x, press_y};
        if (touch_action == TouchAction::PlaceOnRelease) at = {x, y};
        if (at && contains(view_rect, at->first, at->second) && !is_over_ui(at->first, at->second)) {
            apply_tool(at->first, at->second, ctx);
        }
    }
    if (card_press) {
        const CardPress cp = *card_press;
        card_press.reset();
        // A swipe does not select a card, and the last page may have fewer cards than slots, so
        // the index is checked against the card count. With 5 cards a page, slot 1 on page 2 is
        // card 11.
        if (cp.on_card && !cp.moved && tray && cp.index < tray->per_page &&
            tray->page * tray->per_page + cp.index < tray->cards.size()) {
            tray->selected = tray->page * tray->per_page + cp.index;
            ctx.sound_player.play_sound(sounds::CARD);
            ctx.caption_request = true;
        }
    }
    if (pda) pda->release(x, y, ctx);
}

void ParkView::move(std::int32_t x, std::int32_t y, common::GameContext& ctx) {
    if (!ctx.touch) menu_bar.hover(x, y, ctx.fonts, menu_bar_state_of(ctx));
    if (scroll_dir != NOT_SCROLLING) {
        const PanelLayout p = panels();
        // The direction is worked out afresh from the pointer, so sliding around the compass turns
        // the scrolling without a new press.
        scroll_dir = compass_direction(x - p.compass_centre_x, y - p.compass_centre_y);
    }
    if (park_map && park_map->dragging) park_map_drag(x, y);
    if (pda) pda->drag(x, y, ctx);
    if (card_press) {
        const std::int32_t d = x - card_press->start_x;
        // Each 24 pixels of sideways movement turns one page, and moving left goes forward. The
        // start is then set to the current position, so a long swipe can turn several pages.
        if (d >= 24 || d <= -24) {
            if (tray) {
                if (d < 0 && tray->page + 1 < tray->pages()) turn_tray_page(tray->page + 1, ctx);
                if (d > 0 && tray->page > 0) turn_tray_page(tray->page - 1, ctx);
            }
            card_press->start_x = x;
            // Set even when there was no page to turn, so that the release does not count as a tap
            // on the card.
            card_press->moved = true;
        }
    }
    if (drag_state != DragState::NoPress) {
        // This kind of press follows the finger without panning, since the object is placed where
        // the finger is lifted.
        if (touch_action == TouchAction::PlaceOnRelease) {
            drag_x = x;
            drag_y = y;
        } else {
            std::int32_t dx = 0, dy = 0;
            bool go = true;
            if (drag_state == DragState::Dragging) {
                dx = x - drag_x;
                dy = y - drag_y;
            } else {
                dx = x - press_x;
                dy = y - press_y;
                // Movement under 10 pixels still counts as a tap: (6, 7) gives 85 and waits, while
                // (6, 8) gives 100 and starts a drag. The first step then pans by the whole
                // distance from the press, so the map catches up with the finger.
                if (std::int64_t{dx} * dx + std::int64_t{dy} * dy < 100) {
                    go = false;
                } else {
                    drag_state = DragState::Dragging;
                }
            }
            if (go) {
                drag_x = x;
                drag_y = y;
                pan_by(static_cast<float>(dx), static_cast<float>(dy), ctx);
            }
        }
    }
    if (drag_tool != NO_TOOL) {
        const auto cell = vale_render::screen_to_cell(viewport(), x, y);
        // The net and bulldozer act again at every move. Tools up to PEOPLE_CATEGORY wait for a
        // new cell, so a small movement within one cell does not place twice.
        const bool repeats = drag_tool == TOOL_NET || drag_tool == TOOL_BULLDOZER ||
                             (drag_tool <= PEOPLE_CATEGORY && !(cell == drag_cell));
        // A held tool dragged over the panels does not act through them.
        if (repeats && (ctx.touch || !blocks_map(x, y))) {
            drag_cell = cell;
            (void)dispatch_request(ctx, cmd::MarkClock{});
            apply_tool(x, y, ctx);
        }
    }
}

void ParkView::key(std::int32_t code, common::GameContext& ctx) {
    // Escape is handled ahead of the check below, so it still works while the About box is open or
    // a scene plays.
    if (code == KEY_ESCAPE) {
        close_popups(ctx);
        return;
    }
    if (about || advisor->scene_playing()) return;
    if (code == KEY_PASTE) {
        show_message(std::string(version_text()), ui8::MessageBoxKind::Ok, MessagePurpose::Information);
        return;
    }
    // Negative codes are special keys, not characters, and must not enter the typed text.
    if (code < 0) return;
    // The typed text is kept between calls and compared by its ending, so a word is recognised on
    // its last letter whatever was typed before it.
    if (auto word = match_cheat_word(typed, static_cast<char32_t>(code))) {
        const auto events = dispatch_request(ctx, cmd::TypedWord{std::move(*word)});
        advisor->play_events(events, ctx);
    }
}

void ParkView::pan_by(float dx, float dy, common::GameContext& ctx) {
    // The clock is marked just when the origin really changed. Drag too small for a whole cell
    // stays in pan_rest and counts towards the next call.
    if (pan_view(pan_rest, dx, dy, origin_x, origin_y, MAP_CELLS, MAP_CELLS)) {
        (void)dispatch_request(ctx, cmd::MarkClock{});
    }
}

// Tells release whether a touch ended on a control instead of the map. The compass and date panel
// count even with the panels hidden, because they are tested before that check.
bool ParkView::is_over_ui(std::int32_t x, std::int32_t y) const {
    const PanelLayout p = panels();
    if (contains(p.compass, x, y) || contains(p.date_panel, x, y)) return true;
    if (panels_hidden) return false;
    for (const auto& r : p.right_buttons) {
        if (contains(r, x, y)) return true;
    }
    for (std::size_t i = 0; i < p.category_buttons.size(); ++i) {
        if (contains(p.category_buttons[i], x, y) || contains(p.strip_targets[i], x, y)) return true;
    }
    if (tray) {
        // The tray covers the map as far as the cards it shows, so a short last page leaves the
        // space to its right free for the map.
        const std::int32_t right = view_rect.x + TRAY_CARDS_LEFT + CARD_PITCH * static_cast<std::int32_t>(tray->shown_count());
        const std::int32_t bottom = view_rect.y + view_rect.height;
        if (x >= view_rect.x + TRAY_ARROWS_LEFT && x < right && y >= bottom - TRAY_HEIGHT && y < bottom) return true;
    }
    return false;
}

// Stricter than is_over_ui along the sides: the bars count as a whole, gaps included. The mail
// icon counts while it is lit or still blinking. The tray is left out, as press offers it the
// click first.
bool ParkView::blocks_map(std::int32_t x, std::int32_t y) const {
    const PanelLayout p = panels();
    if (contains(p.date_panel, x, y) || contains(p.compass, x, y)) return true;
    if ((mail_icon_on || blinks_left > 0) && contains(p.mail_icon, x, y)) return true;
    if (!panels_hidden && (contains(p.right_bar, x, y) || contains(p.left_bar, x, y))) return true;
    return false;
}

// Closes one layer per call, starting with the menu and ending with the chosen tool, so repeated
// Escape presses peel the screen back step by step. With touch and nothing left to close, it opens
// the game menu.
void ParkView::close_popups(common::GameContext& ctx) {
    if (menu_bar.open) {
        menu_bar.open = false;
        menu_bar.item_hover = false;
        return;
    }
    if (about) {
        about.reset();
        set_no_peeks(ctx, popup == Popup::Computer ? PEEKS_COMPUTER : PEEKS_NONE);
        return;
    }
    if (popup == Popup::ParkMap) {
        close_park_map(ctx);
        return;
    }
    if (popup == Popup::Computer) {
        // The page has to be left while the pda still exists; close_pda destroys it.
        if (pda) pda->leave_page(ctx);
        ctx.sound_player.play_sound(sounds::COMPUTER);
        close_pda(ctx);
        return;
    }
    if (tray || tool != NO_TOOL) {
        close_card_tray();
        tool = NO_TOOL;
        return;
    }
    if (ctx.touch) {
        held_keys = 0;
        touch_menu_open = true;
    }
}

void ParkView::close_pda(common::GameContext& ctx) {
    pda.reset();
    popup = Popup::None;
    set_no_peeks(ctx, PEEKS_NONE);
}

void ParkView::toggle_panels(common::GameContext& ctx) {
    ctx.sound_player.play_sound(sounds::PANELS);
    panels_hidden = !panels_hidden;
    if (panels_hidden) {
        // The tray and tool go with the panels, because the buttons that choose and change them
        // can no longer be pressed.
        close_card_tray();
        tool = NO_TOOL;
    }
}

void ParkView::select_tool(std::uint8_t button, common::GameContext& ctx) {
    ctx.hide_tooltip = true;
    ctx.sound_player.play_sound(button == BUTTON_COMPUTER ? sounds::COMPUTER : sounds::CHOOSE);
    // Done for whichever button was pressed, so a card tray does not stay open beside another
    // tool.
    close_card_tray();
    switch (button) {
        case BUTTON_NET:
        case BUTTON_BULLDOZER:
        case BUTTON_MICROPHONE: {
            // The button number is added to TOOL_NET, so these three buttons and their tools have
            // to keep the same order.
            const ParkTool chosen = static_cast<ParkTool>(TOOL_NET + button);
            // With touch, pressing the button of the current tool puts the tool down. With the
            // mouse it stays chosen.
            tool = ctx.touch && tool == chosen ? NO_TOOL : chosen;
            break;
        }
        case BUTTON_PARK_MAP:
            tool = NO_TOOL;
            // The popup will take the direction keys' place, so a key held now must not go on
            // scrolling the view behind it.
            held_keys = 0;
            open_park_map(ctx);
            break;
        case BUTTON_COMPUTER:
            tool = NO_TOOL;
            held_keys = 0;
            pda = open_pda(ctx);
            // Without a computer connected the button only clicks.
            if (pda) {
                popup = Popup::Computer;
                set_no_peeks(ctx, PEEKS_COMPUTER);
            }
            break;
        default: break;
    }
}

void ParkView::press_on_map(std::int32_t x, std::int32_t y, common::GameContext& ctx) {
    (void)dispatch_request(ctx, cmd::MarkClock{});
    if (ctx.touch) {
        // With touch, some presses wait for the release, because a finger going down may be the
        // start of a drag. Other tools clear this flag and act at once, as they do with the mouse.
        bool deferred = true;
        if (tool == NO_TOOL) {
            touch_action = TouchAction::Pan;
            // With no tool there is no tap to tell apart, so the press starts as a drag and the
            // first movement already pans.
            drag_state = DragState::Dragging;
        } else if (tool == PEOPLE_CATEGORY && ctx.settings.config.touch_place_on_release) {
            touch_action = TouchAction::PlaceOnRelease;
            drag_state = DragState::Pressed;
        } else if (tool == TOOL_MICROPHONE || (tool >= 4 && tool <= 6)) {
            // The microphone and tools 4 to 6 act on release, provided that the finger has stayed
            // within the 10 pixels that move allows.
            touch_action = TouchAction::ActUnlessMoved;
            drag_state = DragState::Pressed;
        } else {
            deferred = false;
        }
        if (deferred) {
            // Left-over pixels from an earlier drag would otherwise shift this one.
            pan_rest = {};
            press_x = drag_x = x;
            press_y = drag_y = y;
            return;
        }
    }
    if (tool == NO_TOOL) return;
    // The cell is stored before the tool acts, so that move knows this cell has been dealt with
    // and waits for the next one.
    drag_cell = vale_render::screen_to_cell(viewport(), x, y);
    drag_tool = tool;
    apply_tool(x, y, ctx);
}

// ---- tools and requests -------------------------------------------------

void ParkView::apply_tool(std::int32_t x, std::int32_t y, common::GameContext& ctx) {
    if (tool == NO_TOOL || popup != Popup::None) return;
    const auto& park = ctx.simulation.world().park;
    // A local copy of the categories shown, so the park's own flags stay as they are. Hidden
    // categories cannot be hit. The net keeps bits 4 to 6 and the bulldozer bits 0 to 3: flags of
    // 0x5F leave 0x50 for the net and 0x0F for the bulldozer.
    std::uint8_t mask = park.map_categories;
    if (tool == TOOL_NET) mask &= 0x70;
    if (tool == TOOL_BULLDOZER) mask &= 0x0F;
    const auto hit = ctx.renderer.hit_test(park, viewport(), x, y, mask);
    // Without a cell under the pointer there is nothing to act on.
    if (!hit.cell) return;
    std::optional<Command> command;
    if (tool == TOOL_NET) {
        // Missing every creature leaves the command empty, and the check further down then returns
        // without a request.
        if (hit.creature) command = cmd::Net{*hit.creature};
    } else if (tool == TOOL_BULLDOZER) {
        // Without a hit the simulation takes the cell's fixed object, which
        // must not be one that the player has hidden.
        if (!hit.object) {
            const auto& slot = park.cell(*hit.cell);
            const auto* covering = slot ? park.object(slot->id) : nullptr;
            if (covering && vale_render::object_hidden(ctx.renderer.sets(), covering->object_type, park.map_categories))
                return;
        }
        command = cmd::Bulldoze{hit.object, *hit.cell};
    } else if (tool == TOOL_MICROPHONE) {
        if (!hit.object && !hit.creature) return;
        ctx.sound_player.play_sound(sounds::CHOOSE);
        // Where both were hit, the advisor is asked about the creature before the object.
        command = cmd::AdvisorRequest{hit.creature ? hit.creature : hit.object, *hit.cell};
    } else if (tool <= 6) {
        // For these tools the tool number is also the card category. With no card selected there
        // is nothing to place.
        const auto type = selected_card_object(tool, ctx);
        if (!type) return;
        command = cmd::Place{*type, *hit.cell};
    }
    if (!command) return;
    const auto events = dispatch_request(ctx, std::move(*command));
    advisor->play_events(events, ctx);
}

void ParkView::show_message(std::string text, ui8::MessageBoxKind kind, MessagePurpose purpose) {
    // The questions guard the park (its loss, or leaving it unsaved): no
    // answer made before the player could read them. A notice takes any.
    message_box = ParkMessageBox{
        std::move(text), kind, purpose,
        purpose == MessagePurpose::Information ? ui8::QuestionSight::notice() : ui8::QuestionSight::question()};
}

void ParkView::run_menu_command(std::uint8_t id, common::GameContext& ctx) {
    using ui8::MenuCommand;
    // Many commands open something that covers the park, so held directions are dropped before any
    // of them runs.
    held_keys = 0;
    auto& sp = ctx.sound_player;
    switch (static_cast<MenuCommand>(id)) {
        case MenuCommand::Minimize: ctx.minimize_request = true; break;
        case MenuCommand::New:
            // This just asks. The park is given up in answer_message_box, when the answer is Yes.
            show_message("Are you sure you want to give up the current game?", ui8::MessageBoxKind::YesNo,
                         MessagePurpose::GiveUp);
            break;
        case MenuCommand::Open: open_file_dialog(DialogMode::Load, ctx); break;
        case MenuCommand::Save: open_file_dialog(DialogMode::Save, ctx); break;
        case MenuCommand::PrintCertificate: {
            const auto written = overlay::export_certificate(ctx);
            show_message(written ? fmt::format("Certificate saved to {}.", written->string())
                                 : fmt::format("Could not save certificate: {}", written.error()),
                         ui8::MessageBoxKind::Ok, MessagePurpose::Information);
            break;
        }
        case MenuCommand::PageSetup: break;
        case MenuCommand::Print: {
            const auto written = export_park_view(*this, ctx);
            show_message(written ? fmt::format("Park view saved to {}.", written->string())
                                 : fmt::format("Could not save park view: {}", written.error()),
                         ui8::MessageBoxKind::Ok, MessagePurpose::Information);
            break;
        }
        case MenuCommand::Exit: confirm_exit(ctx); break;
        // Taking 8 off the menu number gives the disaster kind, so 9 becomes kind 1. The menu
        // commands and the disaster kinds must stay in the same order.
        case MenuCommand::Fire:
        case MenuCommand::Kudzu:
        case MenuCommand::GarbageDump:
        case MenuCommand::AlienInvasion:
            (void)dispatch_request(ctx, cmd::TriggerDisaster{static_cast<vale_sim::DisasterKind>(id - 8)});
            break;
        case MenuCommand::NoDisasters:
            (void)dispatch_request(ctx, cmd::SetDisastersOff{!ctx.simulation.world().disasters_off});
            break;
        case MenuCommand::PauseSimulation:
            (void)dispatch_request(ctx, cmd::SetPaused{!ctx.simulation.world().park.paused});
            break;
        case MenuCommand::SoundOff: {
            // The old "on" state is also the new "off" setting, so one value serves both: with
            // effects on, they are switched off and sound_off becomes true. The live settings and
            // the saved config are written together to keep them equal.
            const bool was_on = sp.effects_on;
            sp.set_effects_on(!was_on);
            ctx.settings.sound_off = was_on;
            ctx.settings.config.sound_off = was_on;
            ctx.save_config();
            break;
        }
        case MenuCommand::BackgroundSoundsOff: {
            const bool was_on = sp.background_on;
            sp.background_on = !was_on;
            // Called after the flag has changed, so that the player works from the new state.
            sp.set_music();
            ctx.settings.music_off = was_on;
            ctx.settings.config.music_off = was_on;
            ctx.save_config();
            break;
        }
        case MenuCommand::MalloOff: {
            // Read before the request, which changes the world's value. Reading it afterwards
            // would store the opposite setting.
            const bool current = ctx.simulation.world().advisor_on;
            (void)dispatch_request(ctx, cmd::SetAdvisorOn{!current});
            ctx.settings.mallo_off = current;
            ctx.settings.config.mallo_off = current;
            ctx.save_config();
            break;
        }
        case MenuCommand::Settings: ctx.settings_open = true; break;
        case MenuCommand::About:
            about = ui8::AboutBox::open(*ctx.data, ctx.time_ms);
            set_no_peeks(ctx, PEEKS_ABOUT);
            break;
    }
}
static_assert(ui8::MENU_COMMAND_COUNT == 19, "every menu command has its case in run_menu_command");

void ParkView::confirm_exit(common::GameContext& ctx) {
    held_keys = 0;
    // Step 17 still gets the plain question; from step 18 on the player is offered a save first.
    if (ctx.simulation.world().park.calendar.step > 17) {
        show_message("Do you want to save your game before leaving Verdale?", ui8::MessageBoxKind::YesNoCancel,
                     MessagePurpose::SaveBeforeLeaving);
    } else {
        show_message("Are you sure you want to exit Verdale?", ui8::MessageBoxKind::YesNo,
                     MessagePurpose::ExitQuestion);
    }
}

void ParkView::open_file_dialog(DialogMode mode, common::GameContext& ctx) {
    const Path folder = ctx.save_dir_or_current();
    // Touch uses the overlay's picker and the mouse uses the file dialog. Each has its own mode
    // field, which is read back when a file has been chosen.
    if (ctx.touch) {
        file_picker = mode == DialogMode::Load ? overlay::FilePicker::open_load(folder)
                                               : overlay::FilePicker::open_save(folder, ctx.park_ranger_name());
        picker_mode = mode;
        return;
    }
    file_dialog = mode == DialogMode::Load ? ui::FileDialog::open_load(folder)
                                           : ui::FileDialog::open_save(folder, ctx.park_ranger_name());
    dialog_mode = mode;
}

ScreenAction ParkView::finish_file_dialog(DialogMode mode, const Path& path, common::GameContext& ctx) {
    if (mode == DialogMode::Load) {
        // Loading only records the path here; the returned action asks the caller to open the
        // park.
        ctx.settings.park = path;
        return ScreenAction::OpenSavedPark;
    }
    const auto saved = saves::save_park_file(ctx, path);
    if (saved) {
        // Quitting depends on a successful save. A failed one falls through to the warning and the
        // park stays open.
        if (mode == DialogMode::SaveThenQuit) return ScreenAction::Quit;
        show_message(fmt::format("Your park was saved as {}.", saved->filename().string()), ui8::MessageBoxKind::Ok,
                     MessagePurpose::Information);
        return ScreenAction::None;
    }
    vale_base::log_warn(LOG_TARGET, "saving the park to {} failed: {}", path.string(), saved.error().message());
    show_message(fmt::format("Your park could not be saved to disk.  It is probably write-protected or full. ({})",
                             saved.error().message()),
                 ui8::MessageBoxKind::Ok, MessagePurpose::Information);
    return ScreenAction::None;
}

// ---- what the shell asks ------------------------------------------------

overlay::MenuState ParkView::menu_state(const common::GameContext& ctx) const {
    static constexpr std::array<std::string_view, 3> TOOL_CAPTIONS = {"Net", "Bulldozer", "Mic"};
    const auto bar = menu_bar_state_of(ctx);
    overlay::MenuState state;
    // Category tools come first and have their own names. A number in neither range leaves the
    // caption as it was made.
    if (tool < CATEGORY_SHORT_NAMES.size()) {
        state.tool_caption = std::string(CATEGORY_SHORT_NAMES[tool]);
    } else if (tool >= TOOL_NET && tool <= TOOL_MICROPHONE) {
        state.tool_caption = std::string(TOOL_CAPTIONS[tool - TOOL_NET]);
    }
    state.paused = bar.paused;
    state.sound_off = bar.sound_off;
    state.background_sounds_off = bar.background_sounds_off;
    state.advisor_off = !ctx.simulation.world().advisor_on;
    state.disasters_off = bar.disasters_off;
    state.elk = bar.elk;
    return state;
}

ScreenAction ParkView::overlay_ui(ImGuiContext& ui, common::GameContext& ctx) {
    // Without touch there is nothing to draw here unless the menu or a picker is already open.
    if (!ctx.touch && !touch_menu_open && !file_picker) return ScreenAction::None;
    if (file_picker) {
        const auto outcome = file_picker->show(ui, ctx.insets, ctx.input_ms, ctx.overlay_seen);
        if (outcome.is_open()) return ScreenAction::None;
        std::optional<Path> chosen;
        if (const Path* p = outcome.chosen()) chosen = *p;
        // The picker is closed before the result is used, so a message box put up by a failed save
        // is not hidden behind it.
        file_picker.reset();
        return chosen ? finish_file_dialog(picker_mode, *chosen, ctx) : ScreenAction::None;
    }
    // With touch the message box is asked as the overlay's confirmation dialog.
    if (ctx.touch && message_box) {
        bool drawn = false;
        // Whether answers are accepted is decided from what was seen before this call; this frame
        // is counted afterwards.
        const auto button = overlay::show_confirm_dialog(ui, ctx.insets, message_box->text, message_box->kind,
                                                         message_box->sight.takes(ctx.input_ms), &drawn);
        // A frame counts as seen when the box was drawn and the overlay was really shown, so a
        // question is not answered before the player could see it.
        if (drawn && ctx.overlay_seen) message_box->sight.drawn();
        return answer_message_box(button, ctx);
    }
    const overlay::MenuState state = menu_state(ctx);
    if (touch_menu_open) {
        const std::uint8_t id = overlay::show_game_menu(ui, ctx.insets, state);
        if (id < ui8::MENU_COMMAND_COUNT) {
            // The switches stay in the menu so their new state is seen.
            if (id < 12 || id > 16) touch_menu_open = false;
            run_menu_command(id, ctx);
        } else if (id == overlay::MENU_RESULT_CLOSE) {
            touch_menu_open = false;
        }
    } else if (ctx.touch && popup == Popup::None && !about && !advisor->scene_playing()) {
        const std::uint8_t id = overlay::show_touch_hud(ui, ctx.insets, state);
        if (id == overlay::MENU_RESULT_OPEN) {
            // The menu covers the park, so a held direction must not keep scrolling behind it.
            held_keys = 0;
            touch_menu_open = true;
        } else if (id == overlay::MENU_RESULT_DROP_TOOL) {
            close_card_tray();
            tool = NO_TOOL;
        }
    }
    return ScreenAction::None;
}

// Closes the topmost overlay layer and returns true if there was one. False tells the caller that
// going back was not used up here.
bool ParkView::close_for_back(common::GameContext& ctx) {
    if (file_picker) {
        // A question inside the picker is closed first, and the picker then stays for the next
        // call.
        if (!file_picker->close_question()) file_picker.reset();
        return true;
    }
    if (ctx.touch && message_box) {
        // Dropping the box gives no answer, so going back does not quit or give up the park.
        message_box.reset();
        return true;
    }
    if (touch_menu_open) {
        touch_menu_open = false;
        return true;
    }
    return false;
}

bool ParkView::overlay_takes_input(const common::GameContext& ctx) const {
    // The message box counts just with touch, where the overlay draws it. With the mouse,
    // handle_input passes it the events directly.
    return touch_menu_open || file_picker.has_value() || (ctx.touch && message_box.has_value());
}

// True while a message box waits behind a file dialog, a picker or the settings, where the player
// cannot read it.
bool ParkView::question_covered(const common::GameContext& ctx) const {
    return message_box && (file_dialog || file_picker || ctx.settings_open);
}

// Changes what the cursor shows and leaves the chosen tool alone, so the tool's cursor comes back
// once the menu, dialog or popup is gone.
std::uint8_t ParkView::cursor_tool(const common::GameContext& ctx) const {
    if (ctx.settings_open || ctx.touch || menu_bar.open || menu_bar.bar_visible || message_box || file_dialog ||
        file_picker || about || popup != Popup::None || touch_menu_open) {
        return NO_TOOL;
    }
    return tool;
}

}  // namespace vale_game::park
