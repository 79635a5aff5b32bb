/*
 * Advances the park view by one step and decides how much simulation time passes in it. The
 * advisor is updated first; while it holds the clock, or the view is not live, elapsed time goes
 * into a bank and the step ends early. Otherwise a loop runs each tick that is due, handing the
 * bank to the simulation before it ticks. Events from a tick feed the sounds, the map and the
 * advisor, and a facility sound is kept until one of its objects is in view. Mail, bird song and
 * that sound come last and wait while a popup is open.
 */
#include <algorithm>
#include <limits>

#include "vale_game/park/dispatch.hpp"
#include "vale_game/park/park_view.hpp"

// The park view's 25 ms step: the due 125 ms simulation ticks with the time
// banked while the simulation could not tick, the compass and key scrolling,
// the advisor's hold on the clock, and the park's ambient feedback.

namespace vale_game::park {

namespace cmd = vale_sim::cmd;

namespace {

// Adds with saturation. The test subtracts from the maximum because adding first could wrap: with
// 5 left below the maximum, an elapsed 10 gives the maximum and not 4.
void bank(std::uint64_t& banked, std::uint64_t elapsed) {
    banked = elapsed > std::numeric_limits<std::uint64_t>::max() - banked ? std::numeric_limits<std::uint64_t>::max()
                                                                          : banked + elapsed;
}

void send_banked(std::uint64_t& banked, common::GameContext& ctx) {
    if (banked == 0) return;
    // The command carries 32 bits, so a bank above 4294967295 ms, about 49 days, is cut to that
    // and the rest is discarded by the reset below.
    const auto ms = static_cast<std::uint32_t>(std::min<std::uint64_t>(banked, std::numeric_limits<std::uint32_t>::max()));
    (void)dispatch_request(ctx, cmd::AddClock{ms});
    banked = 0;
}

}  // namespace

// Stricter than the test for a live view in update: a popup, an open menu bar or the about box
// stops key scrolling while the ticks go on.
bool ParkView::scroll_allowed(const common::GameContext& ctx) const {
    return ctx.focused && !ctx.settings_open && !message_box && !file_dialog && !file_picker && !about &&
           popup == Popup::None && !menu_bar.open && !advisor->scene_playing();
}

ScreenAction ParkView::update(common::GameContext& ctx) {
    const std::uint64_t now = ctx.time_ms;
    // A clock that steps back counts as no time, since the unsigned subtraction would otherwise
    // wrap to a huge span.
    const std::uint64_t elapsed = now >= last_update_ms ? now - last_update_ms : 0;
    last_update_ms = now;

    // Read before the advisor's update, so the step in which a scene ends still counts as held and
    // its commands are still sent.
    const bool advisor_holds = advisor->peek_active() || advisor->scene_playing();
    auto commands = advisor->update(ctx);
    if (advisor_holds) {
        bank(banked_ms, elapsed);
        // Moving the deadline along keeps the held time from being run as a burst of ticks
        // afterwards; it reaches the simulation through the bank instead.
        next_tick_at = now + PARK_TICK_MS;
        for (auto& command : commands) {
            // The clock must catch up before the command takes effect. After the first command the
            // bank is empty and this does nothing.
            send_banked(banked_ms, ctx);
            const auto events = dispatch_request(ctx, std::move(command));
            advisor->play_events(events, ctx);
        }
        held_keys = 0;
        return ScreenAction::None;
    }

    const bool live =
        ctx.focused && !ctx.settings_open && !message_box && !file_dialog && !file_picker && !touch_menu_open;
    if (!live) {
        held_keys = 0;
        next_tick_at = now + PARK_TICK_MS;
        bank(banked_ms, elapsed);
        return ScreenAction::None;
    }
    auto& world = ctx.simulation.world();
    // The loop below still runs for scrolling during a pause but skips the ticks, so the time
    // waits here for the first tick after the pause.
    if (world.park.paused) bank(banked_ms, elapsed);

    // The view under a held direction key or an edge scroll moves by the
    // steps, never by the times of the input: the part of a hold that fell
    // inside a stall moves nothing, as the picture stood still for the
    // player too.
    while (now >= next_tick_at) {
        // Advancing by a whole tick, not from now, keeps the rhythm after a delay. With 125 ms
        // ticks, a deadline of 1000 and a time of 1260, passes run for 1000, 1125 and 1250, and
        // the next is due at 1375.
        next_tick_at += PARK_TICK_MS;
        if (scroll_dir < 8) {
            const std::int32_t nx = origin_x + COMPASS_STEP_X[scroll_dir], ny = origin_y + COMPASS_STEP_Y[scroll_dir];
            // Both axes move together or not at all, so a diagonal scroll stops at a border and
            // doesn't slide along it.
            if (origin_in_limits(nx, ny, MAP_CELLS, MAP_CELLS)) {
                origin_x = nx;
                origin_y = ny;
            }
        } else if (scroll_dir == NOT_SCROLLING) {
            if (scroll_allowed(ctx)) {
                common::scroll_by_keys(held_keys, origin_x, origin_y, MAP_CELLS, MAP_CELLS,
                                       ctx.settings.config.wasd_scroll);
            } else {
                held_keys = 0;
            }
        }
        if (world.park.paused) continue;
        send_banked(banked_ms, ctx);
        const auto events = ctx.tick_sim();
        for (const auto& event : events) {
            if (const auto* sound = std::get_if<vale_sim::ev::FacilitySound>(&event)) {
                // A later event replaces one still waiting, so at most one facility sound is
                // pending.
                facility_sound = std::pair{sound->sound, sound->facility};
            }
        }
        for (const std::uint32_t id : disaster_sounds(events)) ctx.sound_player.play_sound(id);
        if (!events.empty() && park_map) park_map->render(world.park, ctx);
        advisor->play_events(events, ctx);
        // The events just played may have started a clip, so the catch-up stops before another
        // tick runs behind it.
        if (advisor->peek_active() || advisor->scene_playing()) {
            next_tick_at = now + PARK_TICK_MS;
            break;
        }
    }

    ctx.report_view_rect(sent_view, origin_x, origin_y, view_rect.width, view_rect.height);
    ctx.sound_player.fire_present = world.first_fire_object().has_value();
    ctx.sound_player.update_fire_loop();
    if (pda) pda->update(ctx);
    if (about) {
        about->scroll(now, ctx.fonts);
        return ScreenAction::None;
    }
    if (popup != Popup::None) return ScreenAction::None;
    update_mail(ctx);
    update_bird_song(ctx);
    if (const auto sound = visible_facility_sound(world.park)) ctx.sound_player.play_sound(*sound);
    return ScreenAction::None;
}

void ParkView::update_mail(common::GameContext& ctx) {
    const std::uint64_t now = ctx.time_ms;
    // Catches up on overdue blinks one by one, so the icon ends in the state that the number of
    // toggles gives.
    while (blinks_left > 0 && now >= next_blink_at) {
        mail_icon_on = !mail_icon_on;
        next_blink_at += MAIL_BLINK_MS;
        --blinks_left;
    }
    if (blinks_left == 0 && now >= mail_check_at) {
        mail_check_at = now + MAIL_CHECK_MS;
        const std::uint64_t n = ctx.simulation.world().messages.size();
        if (n > mail_seen) {
            blinks_left = MAIL_BLINKS;
            mail_icon_on = true;
            next_blink_at = now + MAIL_BLINK_MS;
            ctx.sound_player.play_sound(sounds::NEW_MAIL);
        }
        // Follows the count downwards too: if 5 messages shrink to 2, a third one is noticed as
        // new.
        mail_seen = n;
    }
    ctx.mail_seen = mail_seen;
}

void ParkView::update_bird_song(common::GameContext& ctx) {
    const std::uint64_t now = ctx.time_ms;
    if (now < bird_song_at) return;
    // Set before the tries, so a round that finds no bird also waits the full interval.
    bird_song_at = now + BIRD_SONG_MS;
    const auto types = static_cast<std::uint32_t>(ctx.simulation.catalog().records.size());
    const std::uint32_t n = std::max<std::uint32_t>(types, 1);
    const auto& park = ctx.simulation.world().park;
    for (std::uint32_t attempt = 0; attempt < BIRD_SONG_TRIES; ++attempt) {
        // This xorshift never leaves zero, so the state has to start from another value.
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        const std::uint32_t g = rng % n;
        const std::uint32_t id = sounds::BIRD_SONG_BASE + g;
        if (g + 1 > 0xFFFF || !ctx.data->sound(id)) continue;
        // Type numbers start at 1 and sounds at offset 0. With 40 types and a state of 83, g is 3:
        // the sound is the base plus 3, and the park must hold an object of type 4.
        if (park.objects_of_type(static_cast<vale_sim::ObjectType>(g + 1)).empty()) continue;
        ctx.sound_player.play_sound(id);
        return;
    }
}

std::optional<std::uint32_t> ParkView::visible_facility_sound(const vale_sim::Park& park) {
    if (!facility_sound) return std::nullopt;
    const auto view = viewport();
    for (const vale_sim::ObjectId id : park.objects_of_type(facility_sound->second)) {
        const auto* object = park.object(id);
        if (object == nullptr || object->use.phase < 1 || object->use.phase > 254) continue;
        const auto at = vale_render::cell_position(view, object->tile.x, object->tile.y);
        // Objects slightly outside the view count as well: 80 pixels to either side and 168 below,
        // but none above. The 64-bit sums keep the far edges from overflowing.
        if (at.x >= view.x - 80 && at.x < std::int64_t{view.x} + view.width + 80 && at.y >= view.y &&
            at.y < std::int64_t{view.y} + view.height + 168) {
            const std::uint32_t sound = facility_sound->first;
            // Cleared once played, so each event sounds at most once; without an object in view it
            // stays pending for later steps.
            facility_sound.reset();
            return sound;
        }
    }
    return std::nullopt;
}

}  // namespace vale_game::park
