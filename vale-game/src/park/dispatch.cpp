/*
 * Sends commands to the simulation and turns the events that come back into sounds.
 * dispatch_request does both: it passes the events through sounds_for_events, plays the ids that
 * result and hands the events on to its caller. The two functions that list sounds play nothing
 * themselves. The state of the menu bar is also gathered here, from the world and the sound
 * player.
 */
#include "vale_game/park/dispatch.hpp"

#include <algorithm>
#include <type_traits>

namespace vale_game::park {

namespace {

// Keeps the order of first appearance, so ten plants placed by one command sound once.
void add_once(std::vector<std::uint32_t>& ids, std::uint32_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

std::uint32_t disaster_sound(vale_sim::DisasterKind kind) {
    const auto k = static_cast<std::size_t>(kind);
    // A kind beyond the table yields 0, which callers add to their list like any other id.
    return k < std::size(DISASTER_SOUNDS) ? DISASTER_SOUNDS[k] : 0;
}

}  // namespace

std::vector<vale_sim::GameEvent> dispatch_request(common::GameContext& ctx, vale_sim::Command command) {
    auto events = ctx.send_command(std::move(command));
    for (const std::uint32_t id : sounds_for_events(events, ctx.simulation.catalog())) ctx.sound_player.play_sound(id);
    return events;
}

void toggle_map_category(common::GameContext& ctx, unsigned position) {
    // An empty result means there is nothing to change, and no command is sent.
    if (const auto mask = ctx.toggled_map_categories(position)) {
        (void)dispatch_request(ctx, vale_sim::cmd::SetMapCategories{*mask});
    }
}

std::vector<std::uint32_t> sounds_for_events(const std::vector<vale_sim::GameEvent>& events,
                                             const vale_sim::Catalog& catalog) {
    using namespace vale_sim;
    std::vector<std::uint32_t> ids;
    for (const GameEvent& event : events) {
        // Events without a branch below add no sound. The returns inside leave only this visitor,
        // so the loop goes on to the next event.
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, ev::Placed>) {
                    const auto* record = catalog.object_type(e.object_type);
                    if (record == nullptr) return;
                    const auto c = static_cast<std::uint8_t>(record->category);
                    // Categories 0 to 2 get the plant sound, 3 the people sound, and 4 and up the
                    // animal sound.
                    add_once(ids, c <= 2 ? sounds::PLACED_PLANT : c >= 4 ? sounds::PLACED_ANIMAL : sounds::PLACED_PEOPLE);
                } else if constexpr (std::is_same_v<E, ev::Removed>) {
                    if (e.cause == RemovalCause::Bulldozer) add_once(ids, sounds::BULLDOZED);
                    if (e.cause == RemovalCause::Net) add_once(ids, sounds::NETTED);
                } else if constexpr (std::is_same_v<E, ev::TerrainChanged>) {
                    // Shares its id with removal by bulldozer, so a batch holding both events
                    // sounds once.
                    add_once(ids, sounds::BULLDOZED);
                } else if constexpr (std::is_same_v<E, ev::Refused>) {
                    if (!e.object_type) return;
                    // A refusal is heard only for these two reasons, and only when it names a
                    // known object outside the People category.
                    if (e.reason != RefusalReason::CantAfford && e.reason != RefusalReason::Terrain) return;
                    const auto* record = catalog.object_type(*e.object_type);
                    if (record != nullptr && record->category != vale_formats::ObjectCategory::People) {
                        add_once(ids, sounds::REFUSED);
                    }
                } else if constexpr (std::is_same_v<E, ev::Cheat>) {
                    if (e.word == "FERNSWAMP") add_once(ids, DISASTER_SOUNDS[1]);
                    if (e.word == "DINGODINGO") add_once(ids, sounds::CHEAT_MONEY);
                } else if constexpr (std::is_same_v<E, ev::DisasterStarted>) {
                    add_once(ids, disaster_sound(e.kind));
                }
            },
            event);
    }
    return ids;
}

// Picks out the disaster sounds alone, by the same rule as sounds_for_events but without needing a
// catalog.
std::vector<std::uint32_t> disaster_sounds(const std::vector<vale_sim::GameEvent>& events) {
    std::vector<std::uint32_t> ids;
    for (const auto& event : events) {
        if (const auto* started = std::get_if<vale_sim::ev::DisasterStarted>(&event)) {
            add_once(ids, disaster_sound(started->kind));
        }
    }
    return ids;
}

ui8::MenuBarState menu_bar_state_of(const common::GameContext& ctx) {
    using vale_sim::DisasterKind;
    const auto& world = ctx.simulation.world();
    ui8::MenuBarState s;
    s.paused = world.park.paused;
    // The player stores what is on and the menu what is off, hence the negation.
    s.sound_off = !ctx.sound_player.effects_on;
    s.background_sounds_off = !ctx.sound_player.background_on;
    // A disaster counts as present while the world still finds an object of its kind.
    s.fire = world.first_disaster_object(DisasterKind::Fire).has_value();
    s.kudzu = world.first_disaster_object(DisasterKind::Kudzu).has_value();
    s.garbage_dump = world.first_disaster_object(DisasterKind::GarbageDump).has_value();
    s.aliens = world.first_disaster_object(DisasterKind::Aliens).has_value();
    s.disasters_off = world.disasters_off;
    // Relies on the order of RangerClass: Elk and every class ranked after it set the flag.
    s.elk = world.park.ranger_class >= vale_sim::RangerClass::Elk;
    return s;
}

}  // namespace vale_game::park
