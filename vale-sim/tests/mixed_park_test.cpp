// A mixed park of plants and animals played for years with the game's own
// subsystems: populations stay within sane bounds, the registry stays whole,
// and a second run of the same seed tells the same story event for event.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "placement.hpp"
#include "subsystems/animals.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

using namespace vale_sim;
using vale_formats::ObjectCategory;

// The numbers follow the order of the add calls in mixed_catalog and run without gaps, because
// play walks them from GRASS to DUCK. Two of them are also written out as text in the trace checks
// below, ObjectType(5) for RABBIT and ObjectType(9) for DUCK, so renumbering has to reach those
// strings too.
constexpr ObjectType GRASS = 1;
constexpr ObjectType BUSH = 2;
constexpr ObjectType SAPLING = 3;
constexpr ObjectType OAK = 4;
constexpr ObjectType RABBIT = 5;
constexpr ObjectType FOX = 6;
constexpr ObjectType HERON = 7;
constexpr ObjectType FINCH = 8;
constexpr ObjectType DUCK = 9;
// Diet bits that no food_mask in the catalog carries, so an animal that eats INSECTS or FISH does
// not feed on another catalog entry through them.
constexpr std::uint32_t INSECTS = 1u << 15;
constexpr std::uint32_t FISH = 1u << 16;
constexpr std::uint32_t TICKS_PER_YEAR = 40 * 48;

// The food web is written in bits: a diet_mask names the food_mask bits an animal eats. The
// rabbit's 0b11 covers bits 0 and 1, grass and bush, and the fox's 1u << 2 is the rabbit's bit.
// Trees form a loop, as a sapling's next stage is OAK and an oak spawns SAPLING.
Catalog mixed_catalog() {
    vale_test::CatalogBuilder b;
    b.add(ObjectCategory::Flower, "grass").growth_step(3).max_health(30).min_temperature(20).climate_mask(7)
        .lifespan(300).spawn_type(GRASS).brood(1).season_mask(0x0FF0).food_mask(1u << 0);
    b.add(ObjectCategory::Shrub, "bush").growth_step(4).max_health(40).min_temperature(30).climate_mask(7)
        .lifespan(400).spawn_type(BUSH).brood(1).season_mask(0x03F0).food_mask(1u << 1);
    b.add(ObjectCategory::Tree, "sapling").growth_step(3).max_health(60).min_temperature(20).climate_mask(7)
        .lifespan(800).next_stage(OAK).mature_age(30);
    b.add(ObjectCategory::Tree, "oak").growth_step(3).max_health(100).min_temperature(20).climate_mask(7)
        .lifespan(1500).next_stage(OAK).spawn_type(SAPLING).brood(1).season_mask(0x0300).food_mask(1u << 4);
    b.add(ObjectCategory::Mammal, "rabbit").growth_step(8).food_need(6).max_health(80).min_temperature(40)
        .lifespan(240).spawn_type(RABBIT).brood(3).season_mask(0x03F0).food_mask(1u << 2).diet_mask(0b11);
    b.add(ObjectCategory::Mammal, "fox").predator().growth_step(8).food_need(8).max_health(100).min_temperature(20)
        .lifespan(400).spawn_type(FOX).brood(2).season_mask(0x0030).food_mask(1u << 9).diet_mask((1u << 2) | INSECTS);
    b.add(ObjectCategory::Bird, "heron").terrain_mask(3).growth_step(5).food_need(5).max_health(60)
        .min_temperature(30).lifespan(300).spawn_type(HERON).brood(2).season_mask(0x00F0).food_mask(1u << 7)
        .diet_mask(FISH);
    b.add(ObjectCategory::Bird, "finch").growth_step(4).food_need(3).max_health(40).min_temperature(30)
        .lifespan(200).spawn_type(FINCH).brood(3).season_mask(0x0FF0).food_mask(1u << 5).diet_mask(INSECTS);
    // No entry names DUCK as its spawn type and populate places none, so ducks in the trace come
    // from the simulation's own wildlife.
    b.add(ObjectCategory::Bird, "duck").code(11).terrain_mask(4).growth_step(2).food_need(1).max_health(20)
        .lifespan(50).diet_mask(FISH);
    vale_formats::AnimationDef walk;
    walk.speed = 3;
    walk.turn_frames = vale_formats::FrameList{{0, 7}};
    for (ObjectType t : {RABBIT, FOX, FINCH}) b.edit(t).animation(walk);
    for (ObjectType t : {GRASS, BUSH, SAPLING, OAK}) b.sprite(7000 + t, vale_test::index_sprite(1, 1, {1}));
    return b.build();
}

// Sows and releases the first inhabitants on the tiles that suit them, in a
// fixed pattern over the generated map.
void populate(Simulation& sim) {
    SimContext ctx(sim.catalog(), world_of(sim));
    const ObjectType land_plants[] = {GRASS, GRASS, GRASS, BUSH, SAPLING, OAK};
    const ObjectType land_animals[] = {RABBIT, RABBIT, RABBIT, FINCH, RABBIT, FOX};
    // Counts each tile visited, land or not, so what a tile gets depends on its position alone. A
    // row has 24 tiles, a multiple of both 6 and 4, so every row repeats the same pattern: the
    // animal slots fall at x = 30, 42, 54, 66, 78 and 90, and foxes can only start at x = 90.
    std::uint32_t n = 0;
    for (std::uint8_t y = 30; y < 100; y += 3) {
        for (std::uint8_t x = 30; x < 100; x += 3, ++n) {
            const Tile tile{y, x};
            const TerrainLevel level = level_at(world_of(sim).park, tile);
            if (level == TerrainLevel::Land) {
                // Nothing here checks whether a placement succeeded; the tests judge only the
                // populations that grow from it.
                place_object(ctx, land_plants[n % 6], tile, Attract::No);
                if (n % 4 == 0) spawn_creature(ctx, land_animals[(n / 4) % 6], tile, Attract::No);
            } else if (n % 5 == 0) {
                spawn_creature(ctx, HERON, tile, Attract::No);
            }
        }
    }
    // The ids are gathered before the first kill, so the loop does not walk the registry's list
    // while kill_object changes it. Choosing by even id draws no random number.
    for (ObjectId id : collect_ids(world_of(sim).park.ids_of_type(FOX)))
        if (id % 2 == 0) kill_object(ctx, id, RemovalCause::Sim);  // a few foxes only
}

struct YearFigures {
    std::map<ObjectType, std::uint64_t> populations;
    // Length of the trace at the end of the year, so it is a running total, not the count for that
    // year.
    std::size_t events = 0;
};

// What two runs are compared by: trace holds each event as text in order, with the random
// generator's state as its last entry.
struct Playthrough {
    std::vector<std::string> trace;
    std::vector<YearFigures> years;
};

// A new game on a generated map, first inhabitants, disasters and the advisor
// off, and a view over the middle of the park for wildlife to appear in.
std::vector<GameEvent> start(Simulation& sim) {
    std::vector<GameEvent> events;
    for (Command command : std::vector<Command>{cmd::GenerateMap{}, cmd::StartPark{"Ash", 0, 4},
                                                cmd::SetDisastersOff{true}, cmd::SetAdvisorOn{false},
                                                cmd::SetViewport{Viewport{40, 40, 640, 420}}}) {
        auto more = sim.apply(command);
        events.insert(events.end(), more.begin(), more.end());
    }
    // Has to come after the commands, since it reads the terrain levels of the generated map. It
    // works on the world directly, and the events returned here are only those of the commands.
    populate(sim);
    return events;
}

// Builds a fresh simulation on each call and shares nothing between calls, so two calls with the
// same seed can be compared. The consistency checks run once a year, after its 1920th tick.
Playthrough play(std::uint32_t seed, int years) {
    Simulation sim(mixed_catalog(), seed);
    Playthrough run;
    auto record = [&](const std::vector<GameEvent>& events) {
        for (auto& text : vale_test::event_texts(events)) run.trace.push_back(std::move(text));
    };
    record(start(sim));

    for (int year = 0; year < years; ++year) {
        for (std::uint32_t tick = 0; tick < TICKS_PER_YEAR; ++tick) record(sim.tick());
        YearFigures figures;
        for (ObjectType type = GRASS; type <= DUCK; ++type) figures.populations[type] = world_of(sim).park.population_of(type);
        figures.events = run.trace.size();
        run.years.push_back(figures);

        // The registry and the vitals stay consistent with each other.
        EXPECT_TRUE(vale_test::registry_faults(sim.world().park).empty()) << "year " << year;
        for (const auto& [id, creature] : world_of(sim).park.creatures()) {
            const auto vitals = world_of(sim).object_vitals.find(id);
            if (vitals == world_of(sim).object_vitals.end()) {
                ADD_FAILURE() << "creature " << id << " without vitals";
                // Skips the health checks below, which would otherwise read through the end
                // iterator.
                continue;
            }
            EXPECT_GT(vitals->second.health, 0) << "creature " << id;
            EXPECT_LE(vitals->second.health, sim.catalog().object_type(creature.object_type)->max_health);
        }
        for (const auto& [id, object] : world_of(sim).park.objects()) {
            const auto vitals = world_of(sim).object_vitals.find(id);
            EXPECT_NE(vitals, sim.world().object_vitals.end()) << "plant " << id;
            // A plant that dies can stay in the park, so zero health is allowed here, unlike for
            // creatures, but it must go together with the dead flag in both directions.
            EXPECT_EQ(vitals->second.health == 0, object.dead) << "plant " << id;
        }
        // Relies on Animals being third in the subsystem list; if the order changes, the cast
        // throws instead of reading the wrong object. Each key in targets must be a creature still
        // in the park, so an entry may not outlive its animal.
        const auto& animals = dynamic_cast<const Animals&>(*subsystems_of(sim)[2]);
        for (const auto& [id, tile] : animals.targets) EXPECT_TRUE(world_of(sim).park.creatures().contains(id)) << id;
    }
    // Catches runs that drew random numbers differently yet reported the same events.
    run.trace.push_back("rng " + std::to_string(world_of(sim).rng_state));
    return run;
}

// Counts entries, not occurrences: a text that holds the part twice still counts once.
std::size_t count_containing(const std::vector<std::string>& trace, std::string_view part) {
    return static_cast<std::size_t>(
        std::count_if(trace.begin(), trace.end(), [&](const std::string& text) { return text.find(part) != text.npos; }));
}

TEST(MixedPark, YearsOfPlayStayWithinBoundsAndReplayExactly) {
    constexpr int YEARS = 3;
    const Playthrough first = play(77, YEARS);
    ASSERT_EQ(first.years.size(), static_cast<std::size_t>(YEARS));
    for (int year = 0; year < YEARS; ++year) {
        SCOPED_TRACE(fmt::format("year {}", year + 1));
        const auto& pop = first.years[year].populations;
        // Only grass and oak must survive. The animals have just an upper limit, so a species that
        // dies out still passes.
        EXPECT_GT(pop.at(GRASS), 0u);
        EXPECT_GT(pop.at(OAK), 0u);
        EXPECT_LE(pop.at(GRASS) + pop.at(BUSH) + pop.at(SAPLING) + pop.at(OAK), 8000u);
        for (ObjectType animal : {RABBIT, FOX, HERON, FINCH, DUCK}) EXPECT_LE(pop.at(animal), 1000u) << animal;
    }
    // Life went on: births and seedlings, meals of prey, deaths of hunger, age
    // or weakness, plants dying where they stand, wildlife coming and going.
    EXPECT_GT(count_containing(first.trace, "Spawned { id: ObjectId"), 1000u);
    // Type 5 is the rabbit, and only the fox has its bit in its diet.
    EXPECT_GT(count_containing(first.trace, "object_type: ObjectType(5), cause: Eaten"), 10u);
    EXPECT_GT(count_containing(first.trace, "cause: Died"), 100u);
    EXPECT_GT(count_containing(first.trace, "PlantDied"), 10u);
    EXPECT_GT(count_containing(first.trace, "object_type: ObjectType(9), cause: Sim"), 0u);

    const Playthrough second = play(77, YEARS);
    EXPECT_EQ(first.trace, second.trace);
}

TEST(MixedPark, SavingAndLoadingMidwayChangesNothing) {
    // Two games in step; after a year the second saves and loads its park.
    Simulation kept(mixed_catalog(), 5);
    Simulation reloaded(mixed_catalog(), 5);
    start(kept);
    start(reloaded);
    // The 17 extra ticks put the save at tick 1937, off the year boundary.
    for (std::uint32_t tick = 0; tick < TICKS_PER_YEAR + 17; ++tick) {
        kept.tick();
        reloaded.tick();
    }
    const auto bytes = reloaded.save();
    ASSERT_TRUE(reloaded.load(bytes));
    // Saving again right after the load must give the same bytes, so nothing that is saved may be
    // lost or altered by loading.
    EXPECT_EQ(reloaded.save(), bytes);
    const auto& animals = dynamic_cast<const Animals&>(*subsystems_of(reloaded)[2]);
    // Without this, the comparison with the other game could pass on two empty maps.
    EXPECT_FALSE(animals.targets.empty());
    EXPECT_EQ(animals.targets, dynamic_cast<const Animals&>(*subsystems_of(kept)[2]).targets);
    EXPECT_EQ(animals.census, dynamic_cast<const Animals&>(*subsystems_of(kept)[2]).census);

    std::vector<std::string> kept_trace;
    std::vector<std::string> reloaded_trace;
    // Another 960 ticks, so that a difference left by the load has time to show in the events.
    for (std::uint32_t tick = 0; tick < TICKS_PER_YEAR / 2; ++tick) {
        for (auto& text : vale_test::event_texts(kept.tick())) kept_trace.push_back(std::move(text));
        for (auto& text : vale_test::event_texts(reloaded.tick())) reloaded_trace.push_back(std::move(text));
    }
    EXPECT_FALSE(kept_trace.empty());
    EXPECT_EQ(kept_trace, reloaded_trace);
    // Also finds differences in saved state that caused no event.
    EXPECT_EQ(kept.save(), reloaded.save());
}

}  // namespace
