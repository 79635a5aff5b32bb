/*
 * Carries out one command at a time against the simulation's world and hands back the events it
 * raised. The command is a variant, and a visitor picks the branch for its payload type, which
 * changes the world directly, calls a placement or removal helper, or offers the command to the
 * subsystems. A command that fails its range or running check changes nothing and reports no
 * error. The request broadcast follows in either case, and the events gathered in the shared
 * context are returned.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "placement.hpp"
#include "removal.hpp"
#include "terrain.hpp"
#include "vale_base/int.hpp"
#include "vale_base/text.hpp"
#include "vale_sim/calendar.hpp"
#include "vale_sim/simulation.hpp"

namespace vale_sim {

namespace {

// Stops at the first subsystem that returns true, so the list order decides who gets a command
// that several could take.
bool offer_command(SimContext& ctx, SubsystemList& subsystems, const Command& command) {
    return std::ranges::any_of(subsystems, [&](auto& subsystem) { return subsystem->command(ctx, command); });
}

// Changes only the bytes a to z, whatever the locale; the bytes of a multi-byte UTF-8 character
// pass through as they are.
std::string ascii_upper(std::string word) {
    for (char& c : word) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return word;
}

}  // namespace

std::vector<GameEvent> Simulation::apply(Command command) {
    World& world = world_;
    SubsystemList& subsystems = subsystems_;
    SimContext ctx(catalog_, world);
    // Read once before the command runs, so the branches test the state the command arrived in.
    const bool running = world.running;
    // The senders keep the payloads in range; one that is not would index past
    // the tables, so it changes nothing.
    const auto on_map = [](Tile t) { return t.y < MAP_SIZE && t.x < MAP_SIZE; };
    // A return inside this lambda ends only the branch; apply still goes on to the broadcast
    // below.
    const auto handle = [&](auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, cmd::GenerateMap>) {
            rebuild_subsystems();
            Park park = Park::new_();
            park.tiles = generate_terrain(world.rng_state);
            replace_park(world, std::move(park));
            world.running = false;
            ctx.push(ev::MapGenerated{});
        } else if constexpr (std::is_same_v<C, cmd::StartPark>) {
            if (c.difficulty > MAX_DIFFICULTY || c.climate >= CLIMATE_COUNT) return;
            rebuild_subsystems();
            Park park = Park::new_();
            // The current terrain is kept, so the tiles must be copied before replace_park puts
            // the new park in place of the old. They also have to be there when choose_entrance
            // gets the park.
            park.tiles = world.park.tiles;
            // The name is saved as UTF-8 text and a load refuses anything else,
            // so bytes that are not UTF-8 are replaced here rather than making a
            // park that saves but never loads back.
            park.ranger_name = vale_base::lossy_utf8(c.ranger_name);
            park.difficulty = c.difficulty;
            park.climate = c.climate;
            park.money = START_MONEY - START_MONEY_PER_DIFFICULTY * c.difficulty;
            park.budget.park_revenue = park.money;
            park.entrance = choose_entrance(world.rng_state, park);
            replace_park(world, std::move(park));
            world.running = true;
            ctx.push(ev::ParkStarted{});
            // The subsystems reset only after the new park is in place and running is set, so they
            // see the started park.
            for (auto& subsystem : subsystems) subsystem->reset(ctx);
            update_season(ctx);
        } else if constexpr (std::is_same_v<C, cmd::Place>) {
            if (on_map(c.tile)) place(ctx, c.object_type, c.tile);
        } else if constexpr (std::is_same_v<C, cmd::Bulldoze>) {
            if (on_map(c.tile)) bulldoze(ctx, c.tile, c.target);
        } else if constexpr (std::is_same_v<C, cmd::Net>) {
            net_creature(ctx, c.id);
        } else if constexpr (std::is_same_v<C, cmd::AdvisorRequest>) {
            if (running && on_map(c.tile)) offer_command(ctx, subsystems, command);
        } else if constexpr (std::is_same_v<C, cmd::TriggerDisaster>) {
            if (running && static_cast<std::uint8_t>(c.kind) <= MAX_DISASTER_KIND) offer_command(ctx, subsystems, command);
        } else if constexpr (std::is_same_v<C, cmd::DropFreeItems>) {
            auto& free = world.park.free_items;
            for (const ObjectType type : c.types) {
                auto it = free.find(type);
                if (it == free.end()) continue;
                // A type listed twice loses two items. With a count of 2, the first pass leaves 1
                // and the second erases the entry, so no count of zero is left behind.
                if (it->second > 1) {
                    it->second -= 1;
                } else {
                    free.erase(it);
                }
            }
        } else if constexpr (std::is_same_v<C, cmd::SetPaused>) {
            world.park.paused = c.value;
            ctx.push(ev::Paused{c.value});
        } else if constexpr (std::is_same_v<C, cmd::SetMapCategories>) {
            world.park.map_categories = c.mask;
        } else if constexpr (std::is_same_v<C, cmd::TypedWord>) {
            if (!running) return;
            const std::string word = ascii_upper(std::move(c.word));
            // The built-in words come first; a word taken here never reaches the subsystems.
            if (check_typed_word(ctx, word)) return;
            std::ranges::any_of(subsystems, [&](auto& subsystem) { return subsystem->typed_word(ctx, word); });
        } else if constexpr (std::is_same_v<C, cmd::AddClock>) {
            world.clock_ms = vale_base::sat_add(world.clock_ms, std::uint64_t{c.ms});
        } else if constexpr (std::is_same_v<C, cmd::MarkClock>) {
            world.clock_mark = world.clock_ms;
        } else if constexpr (std::is_same_v<C, cmd::SetNoPeeks>) {
            world.no_peeks = c.value;
        } else if constexpr (std::is_same_v<C, cmd::SetViewport>) {
            world.viewport = c.viewport;
        } else if constexpr (std::is_same_v<C, cmd::SetDisastersOff>) {
            world.disasters_off = c.value;
        } else if constexpr (std::is_same_v<C, cmd::SetAdvisorOn>) {
            world.advisor_on = c.value;
            if (!c.value) world.situation.peek_state = 0;
        } else if constexpr (std::is_same_v<C, cmd::AdvisorFlag> || std::is_same_v<C, cmd::AdvisorDone>) {
            offer_command(ctx, subsystems, command);
        } else if constexpr (std::is_same_v<C, cmd::MailAction>) {
            if (!running || c.action > MAX_MAIL_ACTION) return;
            // A subsystem may claim the answer; only when none does is it applied to the message
            // list itself.
            if (!offer_command(ctx, subsystems, command)) set_message_flag(world.messages, c.message, c.action);
        } else if constexpr (std::is_same_v<C, cmd::Identify>) {
            // Type ids start at 1, so the last accepted id equals the number of records.
            if (!running || c.object_type == 0 || c.object_type > catalog_.records.size()) return;
            world.identified.insert(c.object_type);
            world.identifications = vale_base::sat_add(world.identifications, 1u);
        } else if constexpr (std::is_same_v<C, cmd::SetClimate>) {
            if (running && c.climate < CLIMATE_COUNT) world.park.climate = c.climate;
        } else if constexpr (std::is_same_v<C, cmd::SetGraphSlots>) {
            world.graph_slots = c.slots;
        } else {
            // The condition depends on C, so it fails the build only when some command type
            // reaches this branch. A new command therefore needs a branch of its own above.
            static_assert(sizeof(C) == 0, "every command is handled");
        }
    };
    std::visit(handle, command);
    broadcast_request(ctx, subsystems);
    return std::move(ctx.events);
}

// Expects the word in upper case and returns true when it was a built-in one, which tells the
// caller to stop. Two of the words share the Cheat event at the end; the money word pushes its
// own, so that Cheat comes before MoneyChanged.
bool check_typed_word(SimContext& ctx, std::string_view word) {
    World& world = ctx.world;
    if (word == "DINGODINGO") {
        world.special_unlock = true;
    } else if (word == "CLOVERDOCK") {
        world.park.alt_colours = !world.park.alt_colours;
    } else if (word == "QUINTARO") {
        ctx.push(ev::Cheat{std::string(word)});
        if (world.park.money != CHEAT_MONEY) {
            world.park.money = CHEAT_MONEY;
            ctx.push(ev::MoneyChanged{CHEAT_MONEY});
        }
        return true;
    } else {
        return false;
    }
    ctx.push(ev::Cheat{std::string(word)});
    return true;
}

// An unknown id changes nothing. Every answer but Delete marks the message read, and only Yes
// marks it answered as well.
void set_message_flag(std::vector<Message>& messages, MailId message, MailAnswer action) {
    if (action == MailAnswer::Delete) {
        std::erase_if(messages, [&](const Message& m) { return m.id == message; });
        return;
    }
    const auto it = std::ranges::find_if(messages, [&](const Message& m) { return m.id == message; });
    if (it == messages.end()) return;
    it->read = true;
    if (action == MailAnswer::Yes) it->answered = true;
}

}  // namespace vale_sim
