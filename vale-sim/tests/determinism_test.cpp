// One seed and one sequence of commands at the same ticks replay the same
// park, event for event, with the game's own subsystems.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vale_sim/catalog.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

using namespace vale_sim;
using vale_formats::ObjectCategory;

// The order of add() fixes the ids 1 to 8 that the script places. The deer comes first because the
// oak refers to it.
Catalog park_catalog() {
    vale_test::CatalogBuilder b;
    const ObjectType deer = b.add(ObjectCategory::Mammal, "deer").price(200).max_health(60).lifespan(400).food_need(2);
    b.add(ObjectCategory::Tree, "oak").price(50).max_health(40).attracts(deer).brood(2).season_mask(0xFFF);
    b.add(ObjectCategory::Shrub, "hazel").price(20).max_health(20).brood(1).season_mask(0x0F0);
    b.add(ObjectCategory::Flower, "reed").price(10).terrain_mask(3).max_health(10);
    b.add(ObjectCategory::Bird, "heron").price(150).terrain_mask(3).max_health(30);
    b.add(ObjectCategory::People, "bench").price(40).building_size(1).people_bytes({1, 1, 0, 0, 0});
    b.add(ObjectCategory::People, "path").price(5).code(1).building_size(1);
    b.add(ObjectCategory::People, "digger").price(30).code(7).terrain_mask(7);
    return b.build();
}

// The commands of the script, by the tick before which they are sent.
std::multimap<int, Command> script() {
    // A multimap keeps equal keys in the order of insertion, so at tick 0 the map is made before
    // the park starts and the first object is placed.
    std::multimap<int, Command> commands;
    commands.emplace(0, cmd::GenerateMap{});
    commands.emplace(0, cmd::StartPark{"Eve", 1, 4});
    for (std::uint8_t i = 0; i < 12; ++i) {
        const Tile tile{static_cast<std::uint8_t>(20 + 3 * i), static_cast<std::uint8_t>(90 - 5 * i)};
        // One object every seven ticks, going through the eight types in turn. The third, at tick
        // 14, is type 3 on (26, 80), the tile the bulldozer is sent to at tick 30.
        commands.emplace(i * 7, cmd::Place{static_cast<ObjectType>(1 + i % 8), tile});
    }
    commands.emplace(30, cmd::Bulldoze{std::nullopt, Tile{26, 80}});
    commands.emplace(45, cmd::TypedWord{"quintaro"});
    commands.emplace(60, cmd::AddClock{120000});
    commands.emplace(90, cmd::Net{14});
    commands.emplace(130, cmd::SetPaused{true});
    commands.emplace(135, cmd::SetPaused{false});
    return commands;
}

// Plays the script and returns every event as text. Commands of a tick are applied before that
// tick runs, and their events are recorded first.
std::vector<std::string> play(std::uint32_t seed, int ticks) {
    Simulation sim(park_catalog(), seed);
    const auto commands = script();
    std::vector<std::string> trace;
    const auto record = [&](const std::vector<GameEvent>& events) {
        for (auto& text : vale_test::event_texts(events)) trace.push_back(std::move(text));
    };
    for (int tick = 0; tick < ticks; ++tick) {
        const auto [first, last] = commands.equal_range(tick);
        for (auto it = first; it != last; ++it) record(sim.apply(it->second));
        record(sim.tick());
    }
    // The final generator state joins the trace, so runs that differ only in their draws do not
    // compare equal.
    trace.push_back("rng " + std::to_string(world_of(sim).rng_state));
    return trace;
}

TEST(Determinism, SameSeedAndCommandsGiveTheSameEvents) {
    // 400 ticks reach past the last command at tick 135, so the unattended park is compared too.
    const auto first = play(20240611, 400);
    const auto second = play(20240611, 400);
    EXPECT_EQ(first, second);
    // The script reaches beyond the start: placements and the dates of ten periods.
    EXPECT_GT(first.size(), 20u);
}

TEST(Determinism, AnotherSeedGivesAnotherPark) { EXPECT_NE(play(1, 50), play(2, 50)); }

}  // namespace
