// The player's placement with its prices and refusals, and the placements,
// removals and arrivals the subsystems use. Tiles are asymmetric (y 5, x 7)
// so that a swapped coordinate shows.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "placement.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/history.hpp"
#include "vale_sim/world.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/event_text.hpp"
#include "vale_test/sim/park_access.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/recording_subsystem.hpp"

namespace {

using namespace vale_sim;
using vale_formats::ObjectCategory;
using vale_test::events_are;
using namespace vale_test::text;

// The catalogue of these tests; the numbered types are those the rules name.
struct Types {
    ObjectType tree, reed, deer, heron, finch, loon, bench, hut, dock, digger, path, willow, willow_wet, acorn, nocard,
        shop, lily;
    static constexpr ObjectType WALKWAY = 173;
    static constexpr ObjectType SPECIAL = 181;
    static constexpr ObjectType LITTER = 188;
};

void pad_to(vale_test::CatalogBuilder& builder, ObjectType next) {
    while (builder.records().size() + 1 < next) builder.add(ObjectCategory::Flower).card(false);
}

vale_test::CatalogBuilder make_builder(Types& t) {
    vale_test::CatalogBuilder b;
    t.deer = b.add(ObjectCategory::Mammal, "deer").price(300).max_health(80);
    t.tree = b.add(ObjectCategory::Tree, "oak").price(100).max_health(50).attracts(t.deer);
    t.reed = b.add(ObjectCategory::Flower, "reed").price(20).max_health(10).terrain_mask(2);
    vale_formats::AnimationDef flying_away;
    flying_away.away_frames = vale_formats::FrameList{{0, 3}};
    t.heron = b.add(ObjectCategory::Bird, "heron").price(150).terrain_mask(3).animation(flying_away);
    t.finch = b.add(ObjectCategory::Bird, "finch").price(10);
    t.loon = b.add(ObjectCategory::Bird, "loon").code(WILDLIFE_CODE).terrain_mask(4);
    t.bench = b.add(ObjectCategory::People, "bench").price(50).building_size(1).people_bytes({1, 1, 0, 0, 0});
    t.hut = b.add(ObjectCategory::People, "hut").price(500).building_size(2);
    t.dock = b.add(ObjectCategory::People, "dock").price(30).building_size(1).terrain_mask(3);
    t.digger = b.add(ObjectCategory::People, "digger").price(40).code(DIGGER_CODE).terrain_mask(7);
    t.path = b.add(ObjectCategory::People, "path").price(5).code(PATH_CODE).building_size(1);
    t.willow = b.add(ObjectCategory::Tree, "willow").price(70).max_health(30);
    t.willow_wet = b.add(ObjectCategory::Tree, "wet willow").code(ALIAS_CODE).terrain_mask(2).max_health(31);
    b.edit(t.willow).spawn_type(t.willow_wet);
    t.acorn = b.add(ObjectCategory::Tree, "acorn").price(5).spawn_type(t.tree);
    t.nocard = b.add(ObjectCategory::Flower, "hidden").card(false);
    t.shop = b.add(ObjectCategory::People, "shop").price(80).building_size(1).entry_tile(0, 1);
    // A flower with a look of its own for death.
    t.lily = b.add(ObjectCategory::Flower, "lily").max_health(12);
    b.sprite(FLAG_SPRITE_BASE_2 + t.lily, vale_formats::Sprite{});
    pad_to(b, Types::WALKWAY);
    b.add(ObjectCategory::People, "walkway").price(25).building_size(1);
    pad_to(b, Types::SPECIAL);
    b.add(ObjectCategory::Flower, "special").price(900).card(false).max_health(9);
    pad_to(b, Types::LITTER);
    b.add(ObjectCategory::People, "litter").max_health(7).card(false);
    return b;
}

// How many draws lead from one generator state to another.
int draws_between(std::uint32_t before, std::uint32_t after) {
    for (int n = 0; n < 1000; ++n) {
        if (before == after) return n;
        next_random(before);
    }
    return -1;
}

class Placement : public ::testing::Test {
public:
    Placement() : catalog(make_builder(t).build()), world(World::new_(1234)) {
        world.running = true;
        world.park.money = 1000;
    }

    // Runs `step` with a fresh context and returns its events; counts its draws.
    std::vector<GameEvent> run(const std::function<void(SimContext&)>& step) {
        const std::uint32_t before = world.rng_state;
        SimContext ctx(catalog, world);
        step(ctx);
        draws = draws_between(before, world.rng_state);
        return std::move(ctx.events);
    }
    std::vector<GameEvent> place_at(ObjectType type, Tile tile) {
        return run([&](SimContext& ctx) { place(ctx, type, tile); });
    }
    vale_test::ParkBuilder builder() { return vale_test::ParkBuilder(std::move(world.park)); }
    void paint(std::initializer_list<std::string_view> rows, Tile origin) {
        world.park = vale_test::ParkBuilder(std::move(world.park)).terrain(rows, origin).build();
    }
    ObjectId add_object(ObjectType type, Tile anchor, std::uint8_t size = 1) {
        vale_test::ParkBuilder b(std::move(world.park));
        const ObjectId id = b.object(type, anchor, size);
        world.park = b.build();
        return id;
    }
    ObjectId add_creature(ObjectType type, Tile tile) {
        vale_test::ParkBuilder b(std::move(world.park));
        const ObjectId id = b.creature(type, tile);
        world.park = b.build();
        return id;
    }
    std::vector<std::string> faults() const { return vale_test::registry_faults(world.park); }

    Types t;
    Catalog catalog;
    World world;
    int draws = -1;
};

constexpr Tile AT{5, 7};

TEST_F(Placement, PlantIsPaidBookedGivenVitalsAndAttractsItsSpecies) {
    EXPECT_TRUE(events_are(place_at(t.tree, AT), {placed(1, t.tree), money(900)}));
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(world.park.budget.plants, 100);
    EXPECT_EQ(world.park.cells()[AT.cell_index()], (CellSlot{CellCover{1, t.tree}}));
    EXPECT_EQ(world.park.objects().at(1).tile, AT);
    EXPECT_EQ(world.object_vitals.at(1), (ObjectVitals{0, 50}));
    EXPECT_EQ(world.arrivals, std::vector<ObjectType>{t.deer});
    EXPECT_TRUE(faults().empty());
}

TEST_F(Placement, AnimalStandsOnTheTileAfterOneDraw) {
    add_object(t.tree, AT);  // creatures share tiles with fixed objects
    EXPECT_TRUE(events_are(place_at(t.deer, AT), {placed(2, t.deer), money(700)}));
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(world.park.budget.animals, 300);
    const Creature& deer = world.park.creatures().at(2);
    EXPECT_EQ(deer.tile, AT);
    EXPECT_EQ(deer.progress, 24);
    EXPECT_EQ(deer.motion.moving, 0);
    EXPECT_FALSE(deer.colour_set.has_value());
    EXPECT_EQ(world.object_vitals.at(2), (ObjectVitals{0, 80}));
}

struct RefusalCase {
    const char* name;
    std::function<void(Placement&)> setup;
    std::function<ObjectType(const Types&)> type;
    Tile tile;
    std::function<std::string(const Types&)> expected;
};

class PlacementRefusal : public Placement, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PlacementRefusal, ChangesNothingButReportsTheReason) {
    const auto& c = GetParam();
    if (c.setup) c.setup(*this);
    const Park park_before = world.park;
    const auto events = place_at(c.type(t), c.tile);
    EXPECT_TRUE(events_are(events, {c.expected(t)}));
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(world.park.money, park_before.money);
    EXPECT_EQ(world.park.objects(), park_before.objects());
    EXPECT_EQ(world.park.creatures(), park_before.creatures());
    EXPECT_EQ(world.park.tiles, park_before.tiles);
    EXPECT_TRUE(world.arrivals.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlacementRefusal,
    ::testing::Values(
        RefusalCase{"VisitorType", {}, [](const Types&) -> ObjectType { return 0; }, AT,
                    [](const Types&) { return refused(0, "NotAllowed"); }},
        RefusalCase{"UnknownType", {}, [](const Types&) -> ObjectType { return 999; }, AT,
                    [](const Types&) { return refused(999, "NotAllowed"); }},
        RefusalCase{"NotRunning", [](Placement& p) { p.world.running = false; }, [](const Types& t) { return t.tree; }, AT,
                    [](const Types& t) { return refused(t.tree, "NotAllowed"); }},
        RefusalCase{"NoCard", {}, [](const Types& t) { return t.nocard; }, AT,
                    [](const Types& t) { return refused(t.nocard, "NotAllowed"); }},
        RefusalCase{"SpecialLocked", {}, [](const Types&) { return Types::SPECIAL; }, AT,
                    [](const Types&) { return refused(Types::SPECIAL, "NotAllowed"); }},
        RefusalCase{"TooExpensive", [](Placement& p) { p.world.park.money = 99; }, [](const Types& t) { return t.tree; }, AT,
                    [](const Types& t) { return refused(t.tree, "CantAfford"); }},
        RefusalCase{"NegativeMoney", [](Placement& p) { p.world.park.money = -1; },
                    [](const Types& t) { return t.willow; }, AT,
                    [](const Types& t) { return refused(t.willow, "CantAfford"); }},
        RefusalCase{"PlantOnWater", [](Placement& p) { p.paint({"~"}, AT); }, [](const Types& t) { return t.tree; }, AT,
                    [](const Types& t) { return refused(t.tree, "Terrain"); }},
        RefusalCase{"PlantOnPlant", [](Placement& p) { p.add_object(p.t.reed, AT); },
                    [](const Types& t) { return t.tree; }, AT, [](const Types& t) { return refused(t.tree, "Occupied"); }},
        RefusalCase{"PlantOnFacility", [](Placement& p) { p.add_object(p.t.bench, AT); },
                    [](const Types& t) { return t.tree; }, AT, [](const Types& t) { return refused(t.tree, "Terrain"); }},
        RefusalCase{"AnimalOnDeepWater", [](Placement& p) { p.paint({"#"}, AT); },
                    [](const Types& t) { return t.deer; }, AT, [](const Types& t) { return refused(t.deer, "Terrain"); }},
        RefusalCase{"HutOverTheTopEdge", {}, [](const Types& t) { return t.hut; }, Tile{0, 5},
                    [](const Types& t) { return refused(t.hut, "Occupied"); }},
        RefusalCase{"HutOverTheLeftEdge", {}, [](const Types& t) { return t.hut; }, Tile{5, 0},
                    [](const Types& t) { return refused(t.hut, "Occupied"); }},
        RefusalCase{"HutOverATree", [](Placement& p) { p.add_object(p.t.tree, Tile{4, 6}); },
                    [](const Types& t) { return t.hut; }, AT, [](const Types& t) { return refused(t.hut, "Occupied"); }},
        RefusalCase{"HutPartlyOnWater", [](Placement& p) { p.paint({"~"}, Tile{4, 6}); },
                    [](const Types& t) { return t.hut; }, AT, [](const Types& t) { return refused(t.hut, "Terrain"); }},
        RefusalCase{"DigOnDeepWater", [](Placement& p) { p.paint({"#"}, AT); },
                    [](const Types& t) { return t.digger; }, AT, [](const Types& t) { return refused(t.digger, "Terrain"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Placement, FacilityTerrainRefusalsDoNotCountTowardsTheHint) {
    paint({"~"}, AT);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(events_are(place_at(t.hut, AT), {refused(t.hut, "Terrain")}));
    EXPECT_EQ(world.refusal_streak, 0u);
}

TEST_F(Placement, TerrainRefusalsOnEqualLandBuildAStreakThatHints) {
    // Plain land at (5, 7) and (5, 9), low land at (5, 11), shallow water at (5, 13).
    paint({", ~"}, Tile{5, 11});
    struct Step {
        ObjectType type;
        Tile tile;
        std::vector<std::string> events;
        std::uint32_t streak;
    };
    const std::vector<Step> steps = {
        {t.reed, AT, {refused(t.reed, "Terrain")}, 1},
        {t.reed, Tile{5, 9}, {refused(t.reed, "Terrain")}, 2},
        {t.reed, AT, {refused(t.reed, "Terrain"), terrain_hint(t.reed)}, 3},
        // On water a refusal neither counts nor breaks the streak.
        {t.deer, Tile{5, 13}, {refused(t.deer, "Terrain")}, 3},
        {t.reed, Tile{5, 9}, {refused(t.reed, "Terrain"), terrain_hint(t.reed)}, 4},
        // Other conditions start again.
        {t.reed, Tile{5, 11}, {refused(t.reed, "Terrain")}, 1},
        {t.tree, AT, {placed(1, t.tree), money(900)}, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(tile_text(step.tile));
        EXPECT_TRUE(events_are(place_at(step.type, step.tile), step.events));
        EXPECT_EQ(world.refusal_streak, step.streak);
    }
    EXPECT_FALSE(world.refusal_terrain.has_value());
    EXPECT_FALSE(world.last_refused_type.has_value());
}

TEST_F(Placement, RefusalConditionsDescribeTheCell) {
    paint({","}, AT);
    add_object(t.bench, AT);
    const auto conditions = refusal_conditions(world.park, catalog, AT);
    EXPECT_EQ(conditions, (RefusalConditions{true, true, true, TerrainLevel::Land, 0}));
    // A path is people stuff but no facility.
    add_object(t.path, Tile{5, 9});
    EXPECT_EQ(refusal_conditions(world.park, catalog, Tile{5, 9}), (RefusalConditions{false, true, false, TerrainLevel::Land, 0}));
    paint({"~"}, Tile{9, 7});
    EXPECT_EQ(refusal_conditions(world.park, catalog, Tile{9, 7}), (RefusalConditions{true, false, false, TerrainLevel::Shallow, 15}));
}

TEST_F(Placement, SpeciesWithAVariantIsPlacedAsTheVariantWhereOnlyItFits) {
    paint({"~#"}, Tile{5, 8});
    add_object(t.bench, Tile{5, 3});
    struct Row {
        Tile tile;
        std::vector<std::string> events;
    };
    // The variant is booked at the species' price and category.
    const std::vector<Row> rows = {
        {Tile{5, 8}, {placed(2, t.willow_wet), money(930)}},
        {AT, {placed(3, t.willow), money(860)}},
        {Tile{5, 9}, {refused(t.willow, "Terrain")}},
        {Tile{5, 3}, {refused(t.willow, "Terrain")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(tile_text(row.tile));
        EXPECT_TRUE(events_are(place_at(t.willow, row.tile), row.events));
    }
    EXPECT_EQ(world.park.budget.plants, 140);
    EXPECT_EQ(world.object_vitals.at(2).health, 31);
}

TEST_F(Placement, SpawnTypeOfAnotherKindIsPlacedInstead) {
    paint({"~"}, Tile{5, 8});
    EXPECT_TRUE(events_are(place_at(t.acorn, AT), {placed(1, t.tree), money(995)}));
    EXPECT_EQ(world.park.objects().at(1).object_type, t.tree);
    // The acorn's own terrain decides.
    EXPECT_TRUE(events_are(place_at(t.acorn, Tile{5, 8}), {refused(t.acorn, "Terrain")}));
}

TEST_F(Placement, FreeItemsAreUsedUpBeforeTheChecks) {
    paint({"~"}, Tile{5, 8});
    struct Row {
        std::uint16_t count;
        Tile tile;
        std::vector<std::string> events;
        std::optional<std::uint16_t> left;
        Money money;
    };
    const std::vector<Row> rows = {
        {1, Tile{5, 8}, {refused(t.tree, "Terrain")}, std::nullopt, 1000},
        {2, AT, {placed(1, t.tree)}, 1, 1000},
        {0, Tile{4, 7}, {placed(2, t.tree), money(900)}, std::nullopt, 900},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        world.park.money = 1000;
        world.park.free_items[t.tree] = row.count;
        EXPECT_TRUE(events_are(place_at(t.tree, row.tile), row.events));
        const auto it = world.park.free_items.find(t.tree);
        EXPECT_EQ(it == world.park.free_items.end() ? std::nullopt : std::optional(it->second), row.left);
        EXPECT_EQ(world.park.money, row.money);
        world.park.free_items.clear();
    }
    // A free item makes the purchase possible without money.
    world.park.money = 0;
    world.park.free_items[t.deer] = 1;
    EXPECT_TRUE(events_are(place_at(t.deer, Tile{3, 7}), {placed(3, t.deer)}));
}

TEST_F(Placement, SpecialTypeUnlockedByTheWordCostsTwoHundred) {
    world.special_unlock = true;
    EXPECT_TRUE(events_are(place_at(Types::SPECIAL, AT), {placed(1, Types::SPECIAL), money(800)}));
}

TEST(PlacementGates, RankedTypesNeedTheirRangerClass) {
    vale_test::CatalogBuilder b;
    pad_to(b, 181);
    b.add(ObjectCategory::Flower, "rank three");
    pad_to(b, 203);
    b.add(ObjectCategory::Flower, "rank two");
    b.add(ObjectCategory::Flower, "rank one");
    const Catalog catalog = b.build();
    struct Row {
        ObjectType type;
        RangerClass lowest;
    };
    for (const Row row : {Row{204, RangerClass::Duck}, Row{203, RangerClass::Owl}, Row{181, RangerClass::Wolf}}) {
        for (std::uint8_t rank = 0; rank <= 4; ++rank) {
            World world = World::new_(5);
            world.running = true;
            world.park.ranger_class = static_cast<RangerClass>(rank);
            SimContext ctx(catalog, world);
            place(ctx, row.type, AT);
            const bool allowed = rank >= static_cast<std::uint8_t>(row.lowest);
            SCOPED_TRACE(row.type);
            SCOPED_TRACE(rank);
            EXPECT_TRUE(events_are(ctx.events, {allowed ? placed(1, row.type) : refused(row.type, "NotAllowed")}));
        }
    }
}

TEST_F(Placement, FacilityCoversItsFootprintAndDrivesAnimalsOffTheLand) {
    const ObjectId deer = add_creature(t.deer, AT);
    const ObjectId visitor = add_creature(0, Tile{4, 6});
    const ObjectId heron = add_creature(t.heron, Tile{4, 7});
    world.object_vitals[deer] = {3, 40};
    EXPECT_TRUE(events_are(place_at(t.hut, AT), {removed(deer, t.deer, "Terrain"), removed(heron, t.heron, "Terrain"),
                                                   removed(visitor, 0, "Terrain"), placed(4, t.hut), money(500)}));
    EXPECT_EQ(draws, 0);
    // The clicked cell is the corner of largest y and x.
    EXPECT_EQ(world.park.objects().at(4).tile, (Tile{5, 6}));
    EXPECT_EQ(world.park.objects().at(4).size, 2);
    for (const Tile cell : {Tile{5, 7}, Tile{5, 6}, Tile{4, 7}, Tile{4, 6}}) {
        EXPECT_EQ(world.park.cells()[cell.cell_index()], (CellSlot{CellCover{4, t.hut}})) << tile_text(cell);
    }
    EXPECT_TRUE(world.park.creatures().empty());
    EXPECT_FALSE(world.object_vitals.contains(deer));
    EXPECT_FALSE(world.object_vitals.contains(4));
    EXPECT_EQ(world.park.budget.people_stuff, 500);
    EXPECT_TRUE(faults().empty());
}

TEST_F(Placement, AnimalsOnWaterAndUnderWalkwaysStay) {
    paint({"~"}, AT);
    const ObjectId heron = add_creature(t.heron, AT);
    const ObjectId deer = add_creature(t.deer, Tile{5, 9});
    EXPECT_TRUE(events_are(place_at(t.dock, AT), {placed(3, t.dock), money(970)}));
    EXPECT_TRUE(events_are(place_at(Types::WALKWAY, Tile{5, 9}), {placed(4, Types::WALKWAY), money(945)}));
    EXPECT_TRUE(world.park.creatures().contains(heron));
    EXPECT_TRUE(world.park.creatures().contains(deer));
}

TEST_F(Placement, FacilityThatBringsVisitorsQueuesThem) {
    EXPECT_TRUE(events_are(place_at(t.bench, AT), {placed(1, t.bench), money(950)}));
    EXPECT_EQ(world.arrivals, std::vector<ObjectType>{0});
    place_at(t.hut, Tile{9, 9});
    EXPECT_EQ(world.arrivals, std::vector<ObjectType>{0});
}

TEST_F(Placement, DiggerDeepensTheCellAndChargesWithoutAPlacement) {
    EXPECT_TRUE(events_are(place_at(t.digger, AT), {terrain_changed(5, 7, "Shallow", "Terrain"), money(960)}));
    EXPECT_EQ(world.park.tiles[AT.cell_index()].level, TerrainLevel::Shallow);
    EXPECT_TRUE(world.park.objects().empty());
    EXPECT_EQ(world.park.budget.people_stuff, 40);
    EXPECT_TRUE(world.object_vitals.empty());
    // The digger leaves the refusal streak alone.
    world.refusal_streak = 2;
    world.park.free_items[t.digger] = 1;
    EXPECT_TRUE(events_are(place_at(t.digger, Tile{3, 2}), {terrain_changed(3, 2, "Shallow", "Terrain")}));
    EXPECT_EQ(world.refusal_streak, 2u);
}

TEST_F(Placement, PathsConnectToPathsAndToEntrances) {
    place_at(t.path, AT);
    EXPECT_EQ(world.park.objects().at(1).shape, 0);
    place_at(t.path, Tile{5, 8});
    EXPECT_EQ(world.park.objects().at(1).shape, 2);
    EXPECT_EQ(world.park.objects().at(2).shape, 8);
    // A tree beside a path is no connection; a shop whose visitors enter from
    // the path's cell is.
    place_at(t.tree, Tile{6, 7});
    place_at(t.shop, Tile{4, 7});
    EXPECT_EQ(path_shape(world.park, catalog, Tile{5, 7}), 3);
    EXPECT_EQ(world.park.objects().at(1).shape, 3);
    run([&](SimContext& ctx) { remove_object(ctx, 2, RemovalCause::Sim); });
    EXPECT_EQ(world.park.objects().at(1).shape, 1);
}

TEST_F(Placement, PlaceObjectNeedsOnlyAFreeFootprint) {
    paint({"#"}, AT);
    EXPECT_TRUE(events_are(run([&](SimContext& ctx) { EXPECT_EQ(place_object(ctx, t.tree, Tile{5, 7}, Attract::Yes), 1u); }),
                           {spawned(1, t.tree)}));
    EXPECT_EQ(world.park.money, 1000);
    EXPECT_EQ(world.arrivals, std::vector<ObjectType>{t.deer});
    EXPECT_TRUE(events_are(run([&](SimContext& ctx) { EXPECT_EQ(place_object(ctx, t.reed, Tile{5, 7}, Attract::Yes), std::nullopt); }), {}));
    EXPECT_TRUE(events_are(run([&](SimContext& ctx) { EXPECT_EQ(place_object(ctx, t.hut, Tile{0, 9}, Attract::Yes), std::nullopt); }), {}));
    EXPECT_EQ(draws, 0);
}

TEST_F(Placement, PlaceObjectGivesVitalsToLivingThingsAndHazards) {
    struct Row {
        ObjectType type;
        std::optional<ObjectVitals> vitals;
    };
    const std::vector<Row> rows = {
        {t.tree, ObjectVitals{0, 50}},
        {t.bench, std::nullopt},
        {0, std::nullopt},
        {Types::LITTER, ObjectVitals{0, 7}},
        // Outside the catalogue the dump still gets vitals.
        {189, ObjectVitals{0, 1}},
        {999, std::nullopt},
    };
    std::uint8_t x = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        world.arrivals.clear();
        std::optional<ObjectId> id;
        run([&](SimContext& ctx) { id = place_object(ctx, row.type, Tile{5, x}, Attract::No); });
        ASSERT_TRUE(id.has_value());
        const auto it = world.object_vitals.find(*id);
        EXPECT_EQ(it == world.object_vitals.end() ? std::nullopt : std::optional(it->second), row.vitals);
        EXPECT_TRUE(world.arrivals.empty());
        x += 2;
    }
}

TEST_F(Placement, SpawnCreatureTakesVisitorsAndAnimalsOnly) {
    struct Row {
        ObjectType type;
        bool spawns;
        int draws;
    };
    for (const Row row : {Row{t.tree, false, 0}, Row{t.bench, false, 0}, Row{999, false, 0}, Row{t.deer, true, 1},
                          Row{0, true, 2}}) {
        SCOPED_TRACE(row.type);
        std::optional<ObjectId> id;
        const auto events = run([&](SimContext& ctx) { id = spawn_creature(ctx, row.type, Tile{5, 7}, Attract::Yes); });
        EXPECT_EQ(id.has_value(), row.spawns);
        EXPECT_EQ(draws, row.draws);
        if (row.spawns) {
            EXPECT_TRUE(events_are(events, {spawned(*id, row.type)}));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
    EXPECT_EQ(world.arrivals, std::vector<ObjectType>{});
}

TEST_F(Placement, VisitorGetsItsColourSetFromTheSecondDraw) {
    std::uint32_t state = world.rng_state;
    next_random(state);
    const std::uint8_t expected = next_random(state) % 108;
    std::optional<ObjectId> id;
    run([&](SimContext& ctx) { id = spawn_creature(ctx, 0, Tile{5, 7}, Attract::Yes); });
    EXPECT_EQ(world.park.creatures().at(*id).colour_set, expected);
    EXPECT_FALSE(world.object_vitals.contains(*id));
}

TEST_F(Placement, NewCreaturesFaceTheWaysTheirKindAllows) {
    struct Row {
        const char* kind;
        ObjectType type;
        std::set<std::uint8_t> facings;
    };
    const std::vector<Row> rows = {
        {"visitor", 0, {0, 1, 2, 3}},
        {"mammal", t.deer, {0, 1, 2, 3}},
        {"bird that flies away", t.heron, {0, 3}},
        {"other bird", t.finch, {1, 2}},
        {"wildlife", t.loon, {0, 3}},
    };
    for (const auto& row : rows) {
        std::set<std::uint8_t> seen;
        for (std::uint32_t seed = 1; seed <= 64; ++seed) {
            World w = World::new_(seed);
            SimContext ctx(catalog, w);
            const auto id = spawn_creature(ctx, row.type, Tile{5, 7}, Attract::No);
            ASSERT_TRUE(id.has_value());
            seen.insert(w.park.creatures().at(*id).motion.direction);
        }
        EXPECT_EQ(seen, row.facings) << row.kind;
    }
}

TEST_F(Placement, RemoveObjectLeavesCreaturesAlone) {
    const ObjectId deer = add_creature(t.deer, AT);
    EXPECT_TRUE(run([&](SimContext& ctx) {
                    remove_object(ctx, deer, RemovalCause::Sim);
                    remove_object(ctx, 77, RemovalCause::Sim);
                }).empty());
    EXPECT_TRUE(world.park.creatures().contains(deer));
}

TEST_F(Placement, KillingAPlantWithADeathLookLeavesItStandingOnce) {
    const ObjectId lily = add_object(t.lily, AT);
    world.object_vitals[lily] = {4, 12};
    const auto events = run([&](SimContext& ctx) {
        kill_object(ctx, lily, RemovalCause::Died);
        kill_object(ctx, lily, RemovalCause::Died);
    });
    EXPECT_TRUE(events_are(events, {plant_died(lily, t.lily)}));
    EXPECT_EQ(world.object_vitals.at(lily), (ObjectVitals{4, 0}));
    EXPECT_EQ(world.park.population_of(t.lily), 0u);
    EXPECT_TRUE(world.park.objects().at(lily).dead);
    // Clearing it away later does not count it out again.
    EXPECT_TRUE(events_are(run([&](SimContext& ctx) { remove_object(ctx, lily, RemovalCause::Fire); }),
                           {removed(lily, t.lily, "Fire")}));
    EXPECT_TRUE(faults().empty());
}

TEST_F(Placement, KillingAnythingElseRemovesIt) {
    const ObjectId reed = add_object(t.reed, AT);
    const ObjectId bench = add_object(t.bench, Tile{5, 9});
    const ObjectId deer = add_creature(t.deer, Tile{5, 11});
    world.object_vitals[reed] = {1, 1};
    world.object_vitals[deer] = {1, 1};
    const auto events = run([&](SimContext& ctx) {
        kill_object(ctx, reed, RemovalCause::Died);
        kill_object(ctx, bench, RemovalCause::Disaster);
        kill_object(ctx, deer, RemovalCause::Eaten);
        kill_object(ctx, 99, RemovalCause::Died);
    });
    EXPECT_TRUE(events_are(events, {removed(reed, t.reed, "Died"), removed(bench, t.bench, "Disaster"),
                                    removed(deer, t.deer, "Eaten")}));
    EXPECT_TRUE(world.object_vitals.empty());
    EXPECT_TRUE(faults().empty());
}

TEST_F(Placement, ArrivalsKeepTheNewestTwentyWithoutRepeats) {
    for (ObjectType type = 100; type < 120; ++type) world.arrivals.insert(world.arrivals.begin(), type);
    run([&](SimContext& ctx) { queue_arrival(ctx, t.tree); });
    ASSERT_EQ(world.arrivals.size(), 20u);
    EXPECT_EQ(world.arrivals.front(), t.deer);
    EXPECT_EQ(world.arrivals[1], 119);
    EXPECT_EQ(world.arrivals.back(), 101);
    const auto before = world.arrivals;
    run([&](SimContext& ctx) { queue_arrival(ctx, t.tree); });
    EXPECT_EQ(world.arrivals, before);
}

TEST_F(Placement, ASpeciesAlreadySampledInTheParkIsNotAwaited) {
    record_history(world.histories, t.deer, 4, 1);
    run([&](SimContext& ctx) {
        queue_arrival(ctx, t.tree);
        queue_arrival(ctx, 0);
        queue_arrival(ctx, 999);
    });
    EXPECT_TRUE(world.arrivals.empty());
}

TEST_F(Placement, ArrivalAppearsAwayFromTheEdgesAfterTwoDraws) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        world = World::new_(seed);
        world.arrivals = {t.deer, t.tree};
        std::uint32_t state = seed;
        const std::uint32_t x = next_random(state) % 126 + 1;
        const std::uint32_t y = next_random(state) % 126 + 1;
        SubsystemList none;
        const auto events = run([&](SimContext& ctx) { place_arrival(ctx, none); });
        ASSERT_EQ(world.park.creatures().size(), 1u);
        const Tile tile = world.park.creatures().begin()->second.tile;
        EXPECT_EQ(tile, (Tile{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)}));
        EXPECT_GE(tile.x, 1);
        EXPECT_LE(tile.x, 126);
        EXPECT_GE(tile.y, 1);
        EXPECT_LE(tile.y, 126);
        EXPECT_EQ(draws, 3);  // x, y and the facing
        EXPECT_TRUE(events_are(events, {spawned(1, t.deer)}));
        EXPECT_EQ(world.arrivals, std::vector<ObjectType>{t.tree});
    }
}

TEST_F(Placement, ArrivalTakenByASubsystemOrUnsuitedIsNotPlaced) {
    auto log = std::make_shared<vale_test::CallLog>();
    auto subsystems = vale_test::recording_factory(log, [](vale_test::RecordingSubsystem& s) {
        if (s.name() == "animals") s.claimed_arrivals = {500};
    })();
    struct Row {
        ObjectType type;
        int draws;
        std::vector<std::string> offers;
    };
    const std::vector<Row> rows = {
        // Claimed by the third subsystem: the later ones are not asked.
        {500, 0, {"visitors.offer_arrival(500)", "plants.offer_arrival(500)", "animals.offer_arrival(500)"}},
        {0, 0, {}},
        {t.bench, 0, {}},
        // A reed needs shallow water; the map is all land.
        {t.reed, 2, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        log->clear();
        world.arrivals = {row.type};
        EXPECT_TRUE(run([&](SimContext& ctx) { place_arrival(ctx, subsystems); }).empty());
        EXPECT_TRUE(world.arrivals.empty());
        EXPECT_EQ(draws, row.draws);
        if (row.offers.empty()) {
            EXPECT_EQ(log->calls.size(), 6u);
        } else {
            EXPECT_EQ(log->calls, row.offers);
        }
    }
    EXPECT_TRUE(world.park.objects().empty());
    EXPECT_TRUE(world.park.creatures().empty());
    log->clear();
    EXPECT_TRUE(run([&](SimContext& ctx) { place_arrival(ctx, subsystems); }).empty());
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(Placement, NothingNewEntersOnceTheIdsAreSpent) {
    ParkTestAccess::set_next_id(world.park, std::numeric_limits<ObjectId>::max());
    for (const ObjectType type : {t.tree, t.deer, t.bench}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(place_at(type, AT).empty());
        EXPECT_EQ(draws, 0);
    }
    EXPECT_TRUE(run([&](SimContext& ctx) {
                    EXPECT_EQ(place_object(ctx, t.tree, Tile{5, 7}, Attract::Yes), std::nullopt);
                    EXPECT_EQ(spawn_creature(ctx, 0, Tile{5, 7}, Attract::Yes), std::nullopt);
                }).empty());
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(world.park.money, 1000);
    EXPECT_TRUE(world.park.objects().empty());
    EXPECT_TRUE(world.park.creatures().empty());
}

}  // namespace
