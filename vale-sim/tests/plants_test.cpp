/*
 * Checks how plants gain and lose health, mature, sow, age, spread, sprout and rot, down to the
 * number of random draws each rule takes. A Scene builds a catalogue and a park, and the tests put
 * plants of chosen age and health in it. Scene::run then sets the generator state, runs one step
 * and counts the draws. Most states come from draw_control, picked so that the coming draws have
 * the wanted values, which turns a random outcome into a fixed one. Draw counts matter as much as
 * results, because one draw more or less shifts the random outcomes that follow.
 */
#include "subsystems/plants.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "draw_control.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/world.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/event_text.hpp"
#include "vale_test/sim/park_access.hpp"
#include "vale_test/sim/park_builder.hpp"

namespace {

using draw_control::draws_between;
using draw_control::state_before;
using draw_control::state_for;
using vale_formats::ObjectCategory;
using vale_sim::Catalog;
using vale_sim::FixedObject;
using vale_sim::ObjectId;
using vale_sim::ObjectType;
using vale_sim::PeriodPhase;
using vale_sim::SimContext;
using vale_sim::Tile;
using vale_sim::VisitPhase;
using vale_sim::World;
using vale_test::CatalogBuilder;
using vale_test::events_are;
using vale_test::text::plant_died;
using vale_test::text::removed;
using vale_test::text::spawned;
using Draws = std::vector<std::uint16_t>;

// Types are given out from 1 in the order plant_catalog adds its records, so these numbers and
// that order have to change together.
constexpr ObjectType SHRUB = 1;
constexpr ObjectType FLOWER = 2;
constexpr ObjectType SAPLING = 3;
constexpr ObjectType TREE = 4;
constexpr ObjectType SPREADER = 5;
constexpr ObjectType KIOSK = 6;
constexpr ObjectType LILY = 7;
constexpr ObjectType WEED = 8;
// From here on the numbers are fixed: overgrown plants are spawned as 194 and 195 although no
// record field names those types, so plant_catalog has to fill the gap after WEED.
constexpr ObjectType BURNT = 193;
constexpr ObjectType OVERGROWN_FLOWER = 194;
constexpr ObjectType OVERGROWN_SHRUB = 195;

// Saved records and offsets put x first, tiles and cells y first: the test
// coordinates differ in y and x on purpose, so that a swap shows.
constexpr Tile AT{5, 7};

void look(CatalogBuilder& b, ObjectType type) { b.sprite(7000 + type, vale_test::index_sprite(1, 1, {1})); }

// Plants of every kind in a warm park of climate 5 (zone bit 2), where every
// plant with climate mask 2 is suited.
CatalogBuilder plant_catalog() {
    CatalogBuilder b;
    // Maximum 100 puts the quarter mark, below which a shrub only weakens, at 25. Season mask
    // 0x00F0 sets bits 4 to 7, so month 4 is in season and month 0 is not.
    b.add(ObjectCategory::Shrub, "shrub").growth_step(6).max_health(100).min_temperature(60).climate_mask(2)
        .people_sensitive(4).lifespan(50).spawn_type(SHRUB).brood(1).season_mask(0x00F0);
    b.add(ObjectCategory::Flower, "flower").growth_step(4).max_health(40).min_temperature(50).climate_mask(2)
        .spawn_type(FLOWER).brood(2).season_mask(0x0FFF);
    // A sapling has a next stage but no spawn type, so it can mature and cannot sow. The tree
    // below names itself as next stage, which marks it as the last one.
    b.add(ObjectCategory::Tree, "sapling").growth_step(5).max_health(100).min_temperature(40).climate_mask(2)
        .next_stage(TREE).mature_age(10).lifespan(500);
    b.add(ObjectCategory::Tree, "tree").growth_step(5).max_health(120).min_temperature(40).climate_mask(2)
        .next_stage(TREE).spawn_type(SAPLING).brood(1).lifespan(600);
    // Code 4 marks a plant that spreads: its Tend visit runs the overgrowing step in place of the
    // health step. The two overgrown records below carry the same code.
    b.add(ObjectCategory::Flower, "spreader").code(4).growth_step(3).max_health(30).climate_mask(2);
    b.add(ObjectCategory::People, "kiosk");
    b.add(ObjectCategory::Flower, "lily").terrain_mask(4).growth_step(2).max_health(20).climate_mask(2);
    b.add(ObjectCategory::Flower, "weed").max_health(1);
    while (b.records().size() < BURNT - 1) b.add(ObjectCategory::Mammal, "filler");
    // The loop above stops at 192 records, so this one becomes type 193 and the next two 194 and
    // 195.
    b.add(ObjectCategory::Reptile, "burnt ground");
    b.add(ObjectCategory::Flower, "overgrown flower").code(4).max_health(50).climate_mask(2);
    b.add(ObjectCategory::Shrub, "overgrown shrub").code(4).max_health(50).climate_mask(2);
    for (ObjectType t : {SHRUB, FLOWER, SAPLING, TREE, SPREADER, LILY}) look(b, t);
    return b;
}

// The context works on this very world, which is how run sees the generator state move, so a Scene
// has to stay where it was built. ctx is optional because it can only be made once the catalogue
// and the park are ready.
struct Scene {
    CatalogBuilder builder = plant_catalog();
    Catalog catalog;
    World world = World::new_(1);
    std::optional<SimContext> ctx;

    // Order matters: edit changes the records before build turns them into the catalogue, and the
    // park is in place before the context is made.
    explicit Scene(const std::function<void(CatalogBuilder&)>& edit = {},
                   std::initializer_list<std::string_view> terrain = {}) {
        if (edit) edit(builder);
        catalog = builder.build();
        vale_test::ParkBuilder park;
        // The terrain rows start at y 4, x 6, so the second character of the second row is the
        // cell AT at y 5, x 7. That is why tests pass an empty first row and a leading space.
        if (terrain.size() != 0) park.terrain(terrain, Tile{4, 6});
        world.park = park.build();
        // Warmer than the minimum temperatures set in plant_catalog, the highest of which is 60,
        // so cold plays no part until a test lowers this.
        world.park.temperature = 100;
        world.park.climate = 5;
        ctx.emplace(catalog, world);
    }

    // The cell has to be free, because the result is unwrapped unconditionally. Without a given
    // health the object starts at its record's maximum, or at 0 when the type has no record.
    // Vitals are kept apart from the park's objects, so both have to be filled.
    ObjectId add(ObjectType type, Tile at, std::uint32_t age = 0, std::optional<std::uint8_t> health = {}) {
        FixedObject object;
        object.object_type = type;
        object.tile = at;
        const ObjectId id = **world.park.add_object_if_free(object);
        const auto* record = catalog.object_type(type);
        world.object_vitals[id] = {age, health.value_or(record != nullptr ? record->max_health : 0)};
        return id;
    }
    ObjectId add_dead(ObjectType type, Tile at) {
        const ObjectId id = add(type, at);
        // The dead mark and the health live in two places, so both are set, to match what a plant
        // that dies in a step leaves behind.
        world.park.mark_dead(id);
        world.object_vitals[id].health = 0;
        return id;
    }
    std::uint8_t health(ObjectId id) const { return world.object_vitals.at(id).health; }
    const FixedObject& object(ObjectId id) const { return world.park.objects().at(id); }
    // Slot 0 adds up health lost to cold, slot 1 to climate and slot 2 to trampling. The half step
    // a weak plant loses goes into none of them.
    std::uint32_t tally(ObjectType type, std::size_t slot) const { return world.tally(type).counters[slot]; }

    // Runs `step` from a generator state and gives the number of draws it took.
    std::uint32_t run(std::uint32_t state, const std::function<void(SimContext&)>& step) {
        world.rng_state = state;
        step(*ctx);
        return draws_between(state, world.rng_state).value();
    }
};

TEST(Plants, ClimateZoneBits) {
    // Climates 0 to 2 give 4, 3 to 5 give 2 and 6 gives 1, but 7 and 8 go back to 2, so the bit
    // does not simply follow from the climate divided by 3.
    const std::uint8_t expected[] = {4, 4, 4, 2, 2, 2, 1, 2, 2};
    for (std::uint8_t climate = 0; climate < 9; ++climate)
        EXPECT_EQ(vale_sim::climate_zone_bit(climate), expected[climate]) << "climate " << int{climate};
}

struct HealthRow {
    const char* name;
    std::uint8_t growth;
    std::uint8_t climate_mask;
    bool low;
    std::uint8_t health;
    std::uint32_t temperature;
    std::uint16_t draw;  // the value of the first draw, if one is made
    std::uint8_t expected;
    std::uint32_t cold;
    std::uint32_t climate;
    std::uint32_t draws;
};

TEST(Plants, ShrubHealthFollowsWeatherClimateAndWeakness) {
    // The shrub: growth step 6 unless the row says otherwise, maximum 100,
    // minimum temperature 60.
    const HealthRow rows[] = {
        {"below a quarter: half a step whatever the weather", 6, 2, false, 20, 30, 0, 17, 0, 0, 0},
        {"odd step: the half rounds down", 5, 2, false, 20, 100, 0, 18, 0, 0, 0},
        {"at a quarter the weather rules", 6, 2, false, 25, 100, 0, 31, 0, 0, 0},
        {"8 degrees too cold: half a step", 6, 2, false, 50, 52, 0, 47, 3, 0, 0},
        {"20 degrees too cold costs as much as 16", 6, 2, false, 50, 40, 0, 44, 6, 0, 0},
        {"the minimum temperature is warm enough", 6, 2, false, 50, 60, 0, 56, 0, 0, 0},
        {"growth stops at the maximum", 6, 2, false, 98, 100, 0, 100, 0, 0, 0},
        {"an unsuited climate costs a drawn loss", 6, 4, false, 50, 100, 10, 47, 0, 9, 1},
        {"low ground suits the next zone", 6, 4, true, 50, 100, 10, 56, 0, 0, 0},
        {"in the cold an unsuited shrub loses only to the cold", 6, 4, false, 50, 52, 10, 47, 3, 0, 0},
    };
    // Health 20 is below 100 / 4 = 25, so 6 / 2 = 3 goes and 17 stays. At 52 degrees the shrub is
    // 8 short of 60 and loses 6 * 8 / 16 = 3; a shortfall over 16 counts as 16, so 40 degrees
    // costs the whole 6. A climate loss is set against the growth step: 50 + 6 - 9 = 47, with the
    // full 9 in the tally.
    for (const HealthRow& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene([&](CatalogBuilder& b) { b.edit(SHRUB).growth_step(row.growth).climate_mask(row.climate_mask); },
                    {"", row.low ? " ," : " ."});
        const ObjectId id = scene.add(SHRUB, AT, 0, row.health);
        scene.world.park.temperature = row.temperature;
        const auto draws = scene.run(state_before(row.draw), [&](SimContext& ctx) { vale_sim::tend_plants(ctx, SHRUB); });
        EXPECT_EQ(scene.health(id), row.expected);
        EXPECT_EQ(scene.tally(SHRUB, 0), row.cold);
        EXPECT_EQ(scene.tally(SHRUB, 1), row.climate);
        EXPECT_EQ(scene.tally(SHRUB, 2), 0u);
        EXPECT_EQ(draws, row.draws);
        EXPECT_TRUE(scene.ctx->events.empty());
    }
}

struct TreeRow {
    const char* name;
    ObjectType neighbour;  // 0: none
    Tile neighbour_at;
    bool neighbour_dead;
    std::uint8_t climate_mask;
    std::uint32_t temperature;
    std::uint16_t draw;
    std::uint8_t expected;
    std::uint32_t cold;
    std::uint32_t climate;
    std::uint32_t draws;
};

// Trees differ from shrubs in two ways: a living full-grown tree within two rows and columns
// crowds them, and an unsuited climate costs them health even in the cold. Crowding loss appears
// in no tally, only in the health and the draw count.
TEST(Plants, TreeHealthWithCrowdingByFullGrownTrees) {
    // A sapling at (5, 7) with health 50: growth step 5, minimum temperature 40.
    const TreeRow rows[] = {
        {"a full-grown tree two cells off crowds: even draw, one step", TREE, {7, 9}, false, 2, 100, 4, 50, 0, 0, 1},
        {"odd draw: two steps", TREE, {3, 5}, false, 2, 100, 5, 45, 0, 0, 1},
        {"three cells off is no crowding", TREE, {5, 10}, false, 2, 100, 5, 55, 0, 0, 0},
        {"a dead full-grown tree does not crowd", TREE, {6, 7}, true, 2, 100, 5, 55, 0, 0, 0},
        {"a young tree does not crowd", SAPLING, {6, 7}, false, 2, 100, 5, 55, 0, 0, 0},
        {"an unsuited tree is not tested for crowding", TREE, {6, 7}, false, 4, 100, 0, 50, 0, 5, 1},
        {"an unsuited tree loses to the climate in the cold too", 0, {}, false, 4, 32, 3, 40, 2, 8, 1},
    };
    // A warm, suited sapling gains 5. Crowding takes 5 on an even draw, 50 + 5 - 5 = 50, and 10 on
    // an odd one, 50 + 5 - 10 = 45. In the last row 32 degrees is 8 short of 40, so 5 * 8 / 16
    // rounds down to 2, and the climate takes 8 more: 50 - 2 - 8 = 40.
    for (const TreeRow& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene([&](CatalogBuilder& b) { b.edit(SAPLING).climate_mask(row.climate_mask); });
        const ObjectId id = scene.add(SAPLING, AT, 0, 50);
        if (row.neighbour != 0) {
            const ObjectId other = scene.add(row.neighbour, row.neighbour_at);
            if (row.neighbour_dead) scene.world.park.mark_dead(other);
        }
        scene.world.park.temperature = row.temperature;
        const auto draws =
            scene.run(state_before(row.draw), [&](SimContext& ctx) { vale_sim::plant_health_step(ctx, SAPLING, id); });
        EXPECT_EQ(scene.health(id), row.expected);
        EXPECT_EQ(scene.tally(TREE, 0), row.cold);  // a sapling counts under its final stage
        EXPECT_EQ(scene.tally(TREE, 1), row.climate);
        EXPECT_EQ(draws, row.draws);
    }
}

// A plant of sensitivity 4 under a facility on land loses half a step without any draw: 50 + 6 - 3
// = 53 for the shrub, 50 + 5 - 2 = 53 for the sapling. Cold spares a shrub the trampling but not a
// tree, which loses 2 to each: 50 - 2 - 2 = 46.
TEST(Plants, TramplingOnAPeopleTile) {
    struct Row {
        const char* name;
        ObjectType type;
        std::uint8_t people_sensitive;
        char terrain;
        std::uint8_t health;
        std::uint32_t temperature;
        std::uint8_t expected;
        std::uint32_t cold;
        std::uint32_t people;
    };
    // The shrub: step 6, maximum 100, minimum 60; the sapling: step 5,
    // maximum 100, minimum 40 (its tallies count under the full-grown tree).
    const Row rows[] = {
        {"a warm shrub loses half a step", SHRUB, 4, '.', 50, 100, 53, 0, 3},
        {"a cold shrub loses only to the cold", SHRUB, 4, '.', 50, 52, 47, 3, 0},
        {"a weak shrub loses only its half step", SHRUB, 4, '.', 20, 100, 17, 0, 0},
        {"another sensitivity is not trampled", SHRUB, 3, '.', 50, 100, 56, 0, 0},
        {"a facility on water is no people tile", SHRUB, 4, '~', 50, 100, 56, 0, 0},
        {"a warm tree loses half a step", SAPLING, 4, '.', 50, 100, 53, 0, 2},
        {"a cold tree is trampled too", SAPLING, 4, '.', 50, 32, 46, 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene([&](CatalogBuilder& b) { b.edit(row.type).people_sensitive(row.people_sensitive); },
                    {"", std::string(" ") + row.terrain});
        scene.add(KIOSK, AT);
        // The plant stands under the facility's cover.
        FixedObject plant;
        plant.object_type = row.type;
        plant.tile = AT;
        // The kiosk already holds this cell, so Scene::add does not serve here. The id is taken
        // from the park first, the object goes in through the test access, and the vitals have to
        // be added by hand.
        const ObjectId id = *scene.world.park.take_id();
        vale_sim::ParkTestAccess::add_object(scene.world.park, id, plant, {});
        scene.world.object_vitals[id] = {0, row.health};
        scene.world.park.temperature = row.temperature;
        const ObjectType tallied = row.type == SAPLING ? TREE : row.type;
        const auto draws = scene.run(1, [&](SimContext& ctx) { vale_sim::plant_health_step(ctx, row.type, id); });
        EXPECT_EQ(scene.health(id), row.expected);
        EXPECT_EQ(scene.tally(tallied, 0), row.cold);
        EXPECT_EQ(scene.tally(tallied, 1), 0u);
        EXPECT_EQ(scene.tally(tallied, 2), row.people);
        EXPECT_EQ(draws, 0u);
    }
}

// The weak shrub dies of weakness, not of cold: 3 is below 25, so it loses 6 / 2 = 3 and reaches
// exactly 0. The strong one takes the cold, 80 - 6 = 74. A dead plant stays in the park as an
// object but leaves the population count.
TEST(Plants, HealthZeroKillsThePlantWhereItStands) {
    Scene scene;
    const ObjectId weak = scene.add(SHRUB, AT, 0, 3);
    const ObjectId strong = scene.add(SHRUB, Tile{5, 9}, 0, 80);
    scene.world.park.temperature = 30;  // 30 degrees too cold: a whole step
    vale_sim::tend_plants(*scene.ctx, SHRUB);
    EXPECT_TRUE(events_are(scene.ctx->events, {plant_died(weak, SHRUB)}));
    EXPECT_TRUE(scene.object(weak).dead);
    EXPECT_EQ(scene.health(weak), 0);
    EXPECT_EQ(scene.health(strong), 74);
    EXPECT_EQ(scene.world.park.population_of(SHRUB), 1u);
}

// Age and health are tested before the draw, so the first two rows take none. Health has to be
// above three quarters: 75 of 100 fails, 76 passes. Then 6 % 6 = 0 matures and 7 % 6 = 1 does not.
// Maturing changes the type under the same id, keeps the age and lifts health to the tree's
// maximum.
TEST(Plants, MaturingNeedsAgeHealthAndOneDrawInSix) {
    struct Row {
        std::uint32_t age;
        std::uint8_t health;
        std::uint16_t draw;
        bool matures;
        std::uint32_t draws;
    };
    // The sapling: maximum 100, mature age 10; the tree's maximum is 120.
    const Row rows[] = {
        {9, 100, 6, false, 0}, {10, 75, 6, false, 0}, {10, 76, 6, true, 1}, {10, 76, 7, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(fmt::format("age {} health {} draw {}", row.age, row.health, row.draw));
        Scene scene;
        const ObjectId id = scene.add(SAPLING, AT, row.age, row.health);
        const auto draws = scene.run(state_before(row.draw), [&](SimContext& ctx) {
            vale_sim::Plants{}.visit_type(ctx, VisitPhase::Mature, SAPLING);
        });
        EXPECT_EQ(scene.object(id).object_type, row.matures ? TREE : SAPLING);
        EXPECT_EQ(scene.health(id), row.matures ? 120 : row.health);
        EXPECT_EQ(scene.world.object_vitals.at(id).age, row.age);
        EXPECT_EQ(scene.world.park.population_of(TREE), row.matures ? 1u : 0u);
        EXPECT_EQ(draws, row.draws);
    }
}

// The first draw decides with odds set by the season: in season 7 % 8 = 7 skips and 6 sows,
// outside it 88 % 88 = 0 sows and 1 skips. A plant too young still uses this draw, so its age is
// judged afterwards. The number of seedlings is drawn only once a plant really sows.
TEST(Plants, SowingDrawsFollowSeasonAgeAndHealth) {
    struct Row {
        const char* name;
        std::uint32_t step;  // calendar step: 16 is in the shrub's season (month 4), 0 is not
        std::uint16_t draw;
        std::uint32_t age;
        std::uint8_t health;
        bool considered;
    };
    const Row rows[] = {
        {"in season a draw of 7 in 8 skips", 16, 7, 30, 100, false},
        {"in season any other draw sows", 16, 6, 30, 100, true},
        {"out of season 1 in 88 sows", 0, 88, 30, 100, true},
        {"out of season other draws skip", 0, 1, 30, 100, false},
        {"younger than 24 periods uses a draw and sows nothing", 16, 6, 23, 100, false},
        {"below a quarter of its health it sows nothing", 16, 6, 30, 24, false},
        {"at a quarter it sows", 16, 6, 30, 25, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene;
        scene.add(SHRUB, AT, row.age, row.health);
        scene.world.park.calendar.step = row.step;
        const auto draws = scene.run(state_before(row.draw), [](SimContext& ctx) {
            vale_sim::Plants{}.visit_type(ctx, VisitPhase::Breed, SHRUB);
        });
        // A plant that sows draws its number of seedlings (and their places).
        EXPECT_EQ(draws > 1, row.considered) << draws << " draws";
    }
}

// A plant too young to sow takes one draw and stops, so the draw count equals the number of plants
// considered: all five, or with alternate set the first, third and fifth.
TEST(Plants, AlternateSowingConsidersOnlyEverySecondPlant) {
    for (const std::uint8_t alternate : {0, 1}) {
        Scene scene([&](CatalogBuilder& b) { b.edit(SHRUB).alternate(alternate); });
        for (std::uint8_t x = 7; x < 12; ++x) scene.add(SHRUB, Tile{5, x});  // five plants too young to sow
        scene.world.park.calendar.step = 16;
        const auto draws = scene.run(1, [](SimContext& ctx) { vale_sim::seed_plants(ctx, SHRUB, SHRUB, 4); });
        EXPECT_EQ(draws, alternate != 0 ? 3u : 5u);
    }
}

// Seedlings join the plants being walked and are reached before the walk ends, so the walk has to
// cope with a list that grows under it. Seedlings of age 0 are below the sowing age of 24 and add
// none of their own.
TEST(Plants, SeedlingsSownDuringTheWalkAreVisitedInIt) {
    Scene scene;
    // Far enough from the edge that an offset of -7 stays on the map: the lowest row is 20 - 7 =
    // 13.
    const Tile parent{20, 30};
    scene.add(SHRUB, parent, 30);
    // Sow (not 7 of 8), two seedlings (count 2 of 0..2), at two distinct cells
    // of the 15 × 15 square other than the parent's own.
    const std::uint32_t state = state_for(6, [](const Draws& v) {
        const auto first = std::pair{v[2] % 15, v[3] % 15};
        const auto second = std::pair{v[4] % 15, v[5] % 15};
        // A remainder of 7 is offset 0, so the pair (7, 7) would put a seedling on its parent. The
        // two draws the seedlings take later may have any value.
        const auto centre = std::pair{7, 7};
        return v[0] % 8 != 7 && v[1] % 3 == 2 && first != centre && second != centre && first != second;
    });
    const auto draws = scene.run(state, [](SimContext& ctx) { vale_sim::seed_plants(ctx, SHRUB, SHRUB, 4); });
    EXPECT_TRUE(events_are(scene.ctx->events, {spawned(2, SHRUB), spawned(3, SHRUB)}));
    // 2 for the parent, 2 per seedling place, then 1 for each young seedling.
    EXPECT_EQ(draws, 8u);
    EXPECT_EQ(scene.world.park.population_of(SHRUB), 3u);
}

// Radius 0 leaves a single target cell, yet both place draws are still taken. What stood there is
// reported as removed before the new plant is spawned. In the last row only the first half
// happens, and the cell ends up empty.
TEST(Plants, SeedlingTakesFreeOrClearableCellsOnly) {
    struct Row {
        const char* name;
        ObjectType there;  // 0: nothing on the cell
        bool there_dead;
        char terrain;
        ObjectType seedling;
        bool clears;
        bool places;
    };
    const Row rows[] = {
        {"free land", 0, false, '.', FLOWER, false, true},
        {"burnt ground is replaced", BURNT, false, '.', FLOWER, true, true},
        {"a living plant keeps its cell", SHRUB, false, '.', FLOWER, false, false},
        {"a dead flower makes room", FLOWER, true, '.', FLOWER, true, true},
        {"a dead tree that still sows blocks the cell", TREE, true, '.', FLOWER, false, false},
        {"a dead tree that sows nothing is cleared", SAPLING, true, '.', FLOWER, true, true},
        {"a people facility keeps its cell", KIOSK, false, '.', FLOWER, false, false},
        {"deep water refuses a land plant", 0, false, '#', FLOWER, false, false},
        {"deep water takes a water plant", 0, false, '#', LILY, false, true},
        {"a seedling too weak to stand clears the cell but is not placed", BURNT, false, '.', WEED, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string cell = std::string(" ") + row.terrain;
        Scene scene({}, {"", cell});
        std::optional<ObjectId> there;
        if (row.there != 0) there = row.there_dead ? scene.add_dead(row.there, AT) : scene.add(row.there, AT);
        const ObjectId fresh = scene.world.park.next_id();
        const auto draws = scene.run(1, [&](SimContext& ctx) { vale_sim::place_seedling(ctx, AT, 0, row.seedling); });
        // A row may set clears only when something stands on the cell, since the id in there is
        // read for it.
        std::vector<std::string> expected;
        if (row.clears) expected.push_back(removed(*there, row.there, "Sim"));
        if (row.places) expected.push_back(spawned(fresh, row.seedling));
        EXPECT_TRUE(events_are(scene.ctx->events, expected));
        EXPECT_EQ(draws, 2u);
    }
}

TEST(Plants, SeedlingOutsideTheMapIsLost) {
    Scene scene;
    // Row 0 with radius 1: a row draw of 0 lands on row −1.
    const std::uint32_t state = state_for(2, [](const Draws& v) { return v[1] % 3 == 0; });
    const auto draws = scene.run(state, [](SimContext& ctx) { vale_sim::place_seedling(ctx, Tile{0, 7}, 1, FLOWER); });
    EXPECT_TRUE(scene.ctx->events.empty());
    // Both place draws come before the check against the map, so a lost seedling costs as many as
    // a placed one.
    EXPECT_EQ(draws, 2u);
}

// The age goes up first and is then compared: 49 becomes 50, which is not past 50, so no draw is
// made. 50 becomes 51 and a draw decides, with 6 killing and 7 sparing. A plant that dies keeps
// its new age.
TEST(Plants, OldPlantsDieOnlyPastTheirLifespan) {
    struct Row {
        std::uint32_t age;  // before the step; the shrub's lifespan is 50
        std::uint16_t draw;
        bool dies;
        std::uint32_t draws;
    };
    const Row rows[] = {{49, 6, false, 0}, {50, 6, true, 1}, {50, 7, false, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(fmt::format("age {} draw {}", row.age, row.draw));
        Scene scene;
        const ObjectId id = scene.add(SHRUB, AT, row.age);
        const auto draws = scene.run(state_before(row.draw), [](SimContext& ctx) { vale_sim::age_plants(ctx, SHRUB); });
        EXPECT_EQ(scene.world.object_vitals.at(id).age, row.age + 1);
        EXPECT_EQ(scene.object(id).dead, row.dies);
        EXPECT_EQ(scene.health(id), row.dies ? 0 : 100);
        EXPECT_EQ(draws, row.draws);
    }
}

// The overgrown plant is a new object with a new id, not the old one changed: the four plants
// added here have ids 1 to 4, so the new ones get 5 and 6. The tree is aimed at and costs its two
// draws, but stays.
TEST(Plants, SpreadingPlantsOvergrowShrubsAndFlowersDeadOrAlive) {
    Scene scene;
    scene.add(SPREADER, AT, 3);
    const ObjectId flower = scene.add_dead(FLOWER, Tile{5, 8});
    const ObjectId shrub = scene.add(SHRUB, Tile{6, 7});
    const ObjectId tree = scene.add(TREE, Tile{4, 6});
    // Spread (1 in 3), three tries, aimed at the flower (+1, 0), the shrub
    // (0, +1) and the tree (−1, −1): column draw first, then row.
    const std::uint32_t state = state_for(8, [](const Draws& v) {
        // A remainder modulo 5 less 2 is the offset, so 3 means +1, 2 means 0 and 1 means -1. With
        // the draw to spread and the one for the tries that makes 1 + 1 + 3 * 2 = 8 draws.
        return v[0] % 3 == 0 && v[1] % 4 == 3 && v[2] % 5 == 3 && v[3] % 5 == 2 && v[4] % 5 == 2 && v[5] % 5 == 3 &&
               v[6] % 5 == 1 && v[7] % 5 == 1;
    });
    const auto draws =
        scene.run(state, [](SimContext& ctx) { vale_sim::Plants{}.visit_type(ctx, VisitPhase::Tend, SPREADER); });
    EXPECT_TRUE(events_are(scene.ctx->events, {removed(flower, FLOWER, "Sim"), spawned(5, OVERGROWN_FLOWER),
                                               removed(shrub, SHRUB, "Sim"), spawned(6, OVERGROWN_SHRUB)}));
    EXPECT_EQ(scene.object(tree).object_type, TREE);
    EXPECT_EQ(draws, 8u);
}

// The draws are those of the test above, so the tries hit the same three cells, which now hold
// things that must stay. All 8 draws are still spent, since a target is judged only after its
// place is drawn. Age is checked before any draw: 3 is enough, 2 takes none.
TEST(Plants, SpreadingSparesWaterBurntGroundOtherSpreadersAndNeedsAge) {
    Scene scene({}, {"", " .~"});
    const ObjectId spreader = scene.add(SPREADER, AT, 3);
    scene.add(FLOWER, Tile{5, 8});  // on shallow water
    scene.add(BURNT, Tile{6, 7});
    scene.add(OVERGROWN_SHRUB, Tile{4, 6});
    const std::uint32_t state = state_for(8, [](const Draws& v) {
        return v[0] % 3 == 0 && v[1] % 4 == 3 && v[2] % 5 == 3 && v[3] % 5 == 2 && v[4] % 5 == 2 && v[5] % 5 == 3 &&
               v[6] % 5 == 1 && v[7] % 5 == 1;
    });
    EXPECT_EQ(scene.run(state, [](SimContext& ctx) { vale_sim::spread_kind4_plants(ctx, SPREADER); }), 8u);
    EXPECT_TRUE(scene.ctx->events.empty());

    scene.world.object_vitals[spreader].age = 2;
    EXPECT_EQ(scene.run(state, [](SimContext& ctx) { vale_sim::spread_kind4_plants(ctx, SPREADER); }), 0u);
}

// The first draw is taken modulo six times the maximum health plus 1: 6 * 100 + 1 = 601 for the
// shrub, 6 * 120 + 1 = 721 for the tree. A remainder of 0 or 1 sprouts. Otherwise a second draw
// decides on rotting, except for the sapling, which still has a later stage.
TEST(Plants, DeadPlantsSproutAgainOrRotAway) {
    using vale_sim::ObjectVitals;
    struct Row {
        const char* name;
        ObjectType type;
        // Picks a state by its first two draws. The sapling row asks for a second value that would
        // mean rot, so it shows that this draw is not made at all.
        std::function<bool(const Draws&)> draws_wanted;
        bool sprouts;
        bool rots;
        std::uint32_t draws;
    };
    const Row rows[] = {
        // A dead shrub of maximum 100 sprouts when the draw modulo 601 is 0 or 1.
        {"sprouts on 1", SHRUB, [](const Draws& v) { return v[0] % 601 == 1; }, true, false, 1},
        {"sprouts on 0", SHRUB, [](const Draws& v) { return v[0] % 601 == 0; }, true, false, 1},
        {"rots away 1 in 100", SHRUB, [](const Draws& v) { return v[0] % 601 == 2 && v[1] % 100 == 0; }, false, true, 2},
        {"else stays dead", SHRUB, [](const Draws& v) { return v[0] % 601 == 2 && v[1] % 100 == 1; }, false, false, 2},
        {"a dead tree that grows on never rots", SAPLING, [](const Draws& v) { return v[0] % 601 > 1 && v[1] % 100 == 0; },
         false, false, 1},
        {"a dead full-grown tree rots", TREE, [](const Draws& v) { return v[0] % 721 > 1 && v[1] % 100 == 0; }, false,
         true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene;
        scene.add(FLOWER, Tile{9, 9});  // living plants and facilities take no draw
        scene.add(KIOSK, Tile{9, 11});
        const ObjectId id = scene.add_dead(row.type, AT);
        scene.world.object_vitals.erase(id);  // a sprouting plant gets its vitals back
        // Copied before the step to show that sprouting happens in place: the plant keeps its id,
        // its cell and its place among the ids of its type.
        const auto cells = scene.world.park.cells();
        const auto ids_by_type = scene.world.park.ids_by_type();
        const auto draws = scene.run(state_for(2, row.draws_wanted), [](SimContext& ctx) {
            vale_sim::Plants{}.period_step(ctx, PeriodPhase::BeforeArrival);
        });
        EXPECT_EQ(draws, row.draws);
        if (row.rots) {
            EXPECT_TRUE(events_are(scene.ctx->events, {removed(id, row.type, "Died")}));
            // A rotted plant is gone from the park, so the lookups by id below no longer apply.
            continue;
        }
        EXPECT_TRUE(scene.ctx->events.empty());
        EXPECT_EQ(scene.object(id).dead, !row.sprouts);
        EXPECT_EQ(scene.world.park.population_of(row.type), row.sprouts ? 1u : 0u);
        if (row.sprouts) {
            const auto* record = scene.catalog.object_type(row.type);
            EXPECT_EQ(scene.world.object_vitals.at(id), (ObjectVitals{0, static_cast<std::uint8_t>(record->max_health / 2)}));
        }
        EXPECT_EQ(scene.world.park.cells(), cells);
        EXPECT_EQ(scene.world.park.ids_by_type(), ids_by_type);
        EXPECT_TRUE(vale_test::registry_faults(scene.world.park).empty());
    }
}

// None of these visits may do anything. One draw count and one event list cover them all, so a
// failure does not say which visit caused it.
TEST(Plants, VisitsOnlyWhatThePhaseAsksFor) {
    Scene scene([](CatalogBuilder& b) {
        // The flower below is 30 periods old, at full health and in season, so brood 0 is what
        // keeps it from sowing.
        b.edit(FLOWER).brood(0);
        b.edit(SPREADER).climate_mask(0);  // tending it would draw for the climate
    });
    scene.add(FLOWER, AT, 30);
    scene.add(SAPLING, Tile{5, 9}, 30);
    scene.add(TREE, Tile{5, 11}, 30);
    const ObjectId spreader = scene.add(SPREADER, Tile{5, 13}, 0, 20);
    scene.add(KIOSK, Tile{5, 15});
    scene.world.park.calendar.step = 16;
    vale_sim::Plants plants;
    const auto draws = scene.run(1, [&](SimContext& ctx) {
        plants.visit_type(ctx, VisitPhase::Breed, FLOWER);   // brood 0 never sows
        plants.visit_type(ctx, VisitPhase::Breed, SAPLING);  // sows nothing
        plants.visit_type(ctx, VisitPhase::Mature, TREE);    // the last stage does not mature
        plants.visit_type(ctx, VisitPhase::Tend, SPREADER);  // spreads (too young) instead of being tended
        // Types 0 and 999 have no record and the kiosk is no plant, so each of the seven phases
        // has to pass over them.
        for (std::uint8_t phase = 0; phase < 7; ++phase) {
            plants.visit_type(ctx, VisitPhase{phase}, KIOSK);
            plants.visit_type(ctx, VisitPhase{phase}, 0);
            plants.visit_type(ctx, VisitPhase{phase}, 999);
        }
        plants.visit_type(ctx, VisitPhase{4}, FLOWER);
        plants.visit_type(ctx, VisitPhase::Sample, FLOWER);
        for (std::uint8_t phase : {0, 1, 2, 3, 5, 6}) plants.period_step(ctx, PeriodPhase{phase});
    });
    EXPECT_EQ(draws, 0u);
    EXPECT_EQ(scene.health(spreader), 20);
    EXPECT_TRUE(scene.ctx->events.empty());
    EXPECT_EQ(plants.fmt(), "Plants");
    std::vector<std::uint8_t> section;
    plants.save_park(section);
    EXPECT_TRUE(section.empty());
}

}  // namespace
