// The bulldozer, the net and terrain change with its cascade. None of them
// draws from the generator. Tiles are asymmetric (y 5, x 7).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "placement.hpp"
#include "removal.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/world.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/sim/event_text.hpp"
#include "vale_test/sim/park_builder.hpp"

namespace {

using namespace vale_sim;
using vale_formats::ObjectCategory;
using vale_test::events_are;
using namespace vale_test::text;

constexpr Tile AT{5, 7};

// Fixture with a small catalog and a running park. Every tool call goes through run(), which also
// checks the generator state and the park's registry, so a tool that breaks either one fails in
// whichever test calls it.
class Bulldozer : public ::testing::Test {
public:
    Bulldozer() {
        // The terrain masks decide what outlasts flooding: the reed (3) and the duck (7) stay in a
        // shallow cell, while the oak and the deer, left at the builder's default mask, do not.
        vale_test::CatalogBuilder b;
        tree = b.add(ObjectCategory::Tree, "oak");
        reed = b.add(ObjectCategory::Flower, "reed").terrain_mask(3);
        deer = b.add(ObjectCategory::Mammal, "deer");
        duck = b.add(ObjectCategory::Bird, "duck").terrain_mask(7);
        gate = b.add(ObjectCategory::People, "gate").code(2).building_size(1);
        road = b.add(ObjectCategory::People, "road").code(3).building_size(1);
        digger = b.add(ObjectCategory::People, "digger").code(DIGGER_CODE).terrain_mask(7);
        catalog = b.build();
        world = World::new_(99);
        // A stopped park refuses the bulldozer and ignores the net, so a test that needs that
        // state switches this off itself.
        world.running = true;
    }

    // Runs one step in a fresh context, so the returned events belong to that step alone. The
    // context works on the fixture's own world, and the changes stay for the next call. The list
    // can be moved out because the context ends here.
    std::vector<GameEvent> run(const std::function<void(SimContext&)>& step) {
        const std::uint32_t before = world.rng_state;
        SimContext ctx(catalog, world);
        step(ctx);
        EXPECT_EQ(world.rng_state, before) << "no draws";
        EXPECT_TRUE(vale_test::registry_faults(world.park).empty());
        return std::move(ctx.events);
    }
    // A target that names a fixed object wins over the tile; without such a target the tile
    // decides.
    std::vector<GameEvent> doze(Tile tile, std::optional<ObjectId> target = std::nullopt) {
        return run([&](SimContext& ctx) { bulldoze(ctx, tile, target); });
    }
    void paint(std::initializer_list<std::string_view> rows, Tile origin) {
        world.park = vale_test::ParkBuilder(std::move(world.park)).terrain(rows, origin).build();
    }
    // The builder takes the park by move, so world.park must be assigned from build() before
    // anything reads it again.
    ObjectId object(ObjectType type, Tile tile) {
        vale_test::ParkBuilder b(std::move(world.park));
        const ObjectId id = b.object(type, tile);
        world.park = b.build();
        return id;
    }
    ObjectId creature(ObjectType type, Tile tile) {
        vale_test::ParkBuilder b(std::move(world.park));
        const ObjectId id = b.creature(type, tile);
        world.park = b.build();
        return id;
    }
    // Tiles lie row by row: (5, 7) is at index 5 * MAP_SIZE + 7.
    TileTerrain terrain(std::uint32_t y, std::uint32_t x) const { return world.park.tiles[y * MAP_SIZE + x]; }

    ObjectType tree = 0, reed = 0, deer = 0, duck = 0, gate = 0, road = 0, digger = 0;
    Catalog catalog;
    World world;
};

// Deep water takes two calls to become land. After the first the cell is shallow with shore 15,
// one bit for each of its four land neighbours. A third call finds land and tells nothing.
TEST_F(Bulldozer, FillsWaterOneLevelAtATimeAndLeavesLandAlone) {
    paint({"#"}, AT);
    EXPECT_TRUE(events_are(doze(AT), {terrain_changed(5, 7, "Shallow", "Bulldozer")}));
    EXPECT_EQ(terrain(5, 7), (TileTerrain{true, TerrainLevel::Shallow, 15}));
    EXPECT_TRUE(events_are(doze(AT), {terrain_changed(5, 7, "Land", "Bulldozer")}));
    // The low flag stays once set; land has no shore.
    EXPECT_EQ(terrain(5, 7), (TileTerrain{true, TerrainLevel::Land, 0}));
    EXPECT_TRUE(doze(AT).empty());
    EXPECT_EQ(world.park.money, 0);
}

TEST_F(Bulldozer, RemovesTheTargetOrTheObjectOnTheTile) {
    const ObjectId first = object(tree, AT);
    const ObjectId second = object(tree, Tile{5, 9});
    const ObjectId animal = creature(deer, Tile{5, 9});
    // Vitals are kept by object id outside the park, so a removal has to erase this entry as well.
    world.object_vitals[first] = {1, 9};
    // The oak stands at (5, 7) while the call names (0, 0): a valid target makes the tile
    // irrelevant.
    EXPECT_TRUE(events_are(doze(Tile{0, 0}, first), {removed(first, tree, "Bulldozer")}));
    EXPECT_FALSE(world.object_vitals.contains(first));
    // A target that is no fixed object falls back to the tile.
    EXPECT_TRUE(events_are(doze(Tile{5, 9}, animal), {removed(second, tree, "Bulldozer")}));
    EXPECT_TRUE(world.park.creatures().contains(animal));
    EXPECT_TRUE(world.park.objects().empty());
}

// Gate and road carry codes 2 and 3 and are refused by type. In a stopped park the refusal names
// no type, although an oak that could otherwise be removed stands on the tile.
TEST_F(Bulldozer, RefusesProtectedObjectsAndAStoppedPark) {
    const ObjectId g = object(gate, AT);
    const ObjectId r = object(road, Tile{5, 9});
    EXPECT_TRUE(events_are(doze(AT), {refused(gate, "NotRemovable")}));
    EXPECT_TRUE(events_are(doze(Tile{5, 9}), {refused(road, "NotRemovable")}));
    EXPECT_TRUE(world.park.objects().contains(g));
    EXPECT_TRUE(world.park.objects().contains(r));
    world.running = false;
    object(tree, Tile{5, 11});
    EXPECT_TRUE(events_are(doze(Tile{5, 11}), {refused(std::nullopt, "NotAllowed")}));
    EXPECT_EQ(world.park.objects().size(), 3u);
}

TEST_F(Bulldozer, FillingBesideDeepWaterMakesTheDeepNeighboursShallow) {
    // A shallow cell at (5, 7) in the middle of a deep pond.
    paint({"#####", "#####", "##~##", "#####", "#####"}, Tile{3, 5});
    // The order is part of the result: first the cell itself with the tool's cause, then its
    // neighbours above, right, below and left with the cause Terrain.
    EXPECT_TRUE(events_are(doze(AT), {
                                         terrain_changed(5, 7, "Land", "Bulldozer"),
                                         terrain_changed(4, 7, "Shallow", "Terrain"),
                                         terrain_changed(5, 8, "Shallow", "Terrain"),
                                         terrain_changed(6, 7, "Shallow", "Terrain"),
                                         terrain_changed(5, 6, "Shallow", "Terrain"),
                                     }));
    // It stops there: a cell that turns shallow queues nothing.
    EXPECT_EQ(terrain(4, 6).level, TerrainLevel::Deep);
    // Shore bits are 1 above, 2 right, 4 below and 8 left. The new land lies below (4, 7), which
    // gives 4, and left of (5, 8), which gives 8.
    EXPECT_EQ(terrain(4, 7), (TileTerrain{true, TerrainLevel::Shallow, 4}));
    EXPECT_EQ(terrain(5, 8).shore, 8);
    // The deep cells around learn of their new shallow neighbours.
    EXPECT_EQ(terrain(4, 6).shore, 2 | 4);
    // A deep cell sets a bit for land and for shallow water alike: (3, 7) has land above (1) and
    // the new shallow cell below (4).
    EXPECT_EQ(terrain(3, 7).shore, 1 | 4);
    EXPECT_EQ(terrain(5, 9).shore, 2 | 8);
}

// The cascade in the other direction: a cell dug deep may not touch land, so its four land
// neighbours become shallow. Each removal follows directly after the change of the cell that
// caused it, before the next neighbour is handled.
TEST_F(Bulldozer, DiggingDeepBesideLandFloodsTheLandAndWhatCannotStandThere) {
    paint({" . ", ".~.", " . "}, Tile{4, 6});
    const ObjectId oak = object(tree, Tile{4, 7});
    const ObjectId bank_reed = object(reed, Tile{5, 8});
    // Type 0 is a visitor. It shares (6, 7) with the duck, so one flooded cell shows both
    // outcomes.
    const ObjectId walker = creature(0, Tile{6, 7});
    const ObjectId swimmer = creature(duck, Tile{6, 7});
    const ObjectId runner = creature(deer, Tile{5, 6});
    world.park.money = 100;
    const auto events = run([&](SimContext& ctx) { place(ctx, digger, AT); });
    EXPECT_TRUE(events_are(events, {
                                       terrain_changed(5, 7, "Deep", "Terrain"),
                                       terrain_changed(4, 7, "Shallow", "Terrain"),
                                       removed(oak, tree, "Terrain"),
                                       terrain_changed(5, 8, "Shallow", "Terrain"),
                                       terrain_changed(6, 7, "Shallow", "Terrain"),
                                       removed(walker, 0, "Terrain"),
                                       terrain_changed(5, 6, "Shallow", "Terrain"),
                                       removed(runner, deer, "Terrain"),
                                   }));
    EXPECT_TRUE(world.park.objects().contains(bank_reed));
    EXPECT_TRUE(world.park.creatures().contains(swimmer));
    EXPECT_EQ(terrain(5, 7).shore, 15);
    // Land above, right and left gives 1 + 2 + 8; the deep cell below adds no bit.
    EXPECT_EQ(terrain(4, 7).shore, 1 | 2 | 8);
}

// Filling shallow water does not drive out a visitor standing in it, and the only event is the
// change of terrain.
TEST_F(Bulldozer, VisitorsStayWhenTheirCellBecomesLand) {
    paint({"~"}, AT);
    const ObjectId walker = creature(0, AT);
    EXPECT_TRUE(events_are(doze(AT), {terrain_changed(5, 7, "Land", "Bulldozer")}));
    EXPECT_TRUE(world.park.creatures().contains(walker));
}

// Neighbours are found by index and not by column: (10, 127) is index 1407, and index 1408 is (11,
// 0), the first cell of the next row.
TEST_F(Bulldozer, ShoresOfTheRowEndsLookAtTheNextRowsStart) {
    // Water around (10, 127) on the map; the cell after it by index is (11, 0), land.
    paint({"~"}, Tile{9, 127});
    paint({"~"}, Tile{10, 126});
    paint({"~"}, Tile{11, 127});
    run([&](SimContext& ctx) { change_terrain(ctx, Tile{10, 127}, TerrainLevel::Shallow, RemovalCause::Bulldozer); });
    // The cells above, below and left are water, so only the wrapped right neighbour, which is
    // land, sets a bit.
    EXPECT_EQ(terrain(10, 127).shore, 2);
    EXPECT_EQ(terrain(10, 126).shore & 2, 0);
    // (11, 0) sees (10, 127) as its neighbour before it, and updates it.
    run([&](SimContext& ctx) { change_terrain(ctx, Tile{11, 0}, TerrainLevel::Shallow, RemovalCause::Bulldozer); });
    // Bit 8 is absent because the cell before (11, 0) by index is the shallow (10, 127), which in
    // turn loses its bit 2.
    EXPECT_EQ(terrain(11, 0).shore, 1 | 2 | 4);
    EXPECT_EQ(terrain(10, 127).shore, 0);
}

TEST_F(Bulldozer, NetTakesOnlyAnimalsOfARunningPark) {
    const ObjectId bird = creature(duck, AT);
    const ObjectId walker = creature(0, AT);
    const ObjectId oak = object(tree, AT);
    world.object_vitals[bird] = {2, 3};
    world.running = false;
    // Unlike the bulldozer, the net tells no refusal when the park is stopped.
    EXPECT_TRUE(run([&](SimContext& ctx) { net_creature(ctx, bird); }).empty());
    world.running = true;
    EXPECT_TRUE(events_are(run([&](SimContext& ctx) { net_creature(ctx, bird); }), {removed(bird, duck, "Net")}));
    EXPECT_FALSE(world.object_vitals.contains(bird));
    // An animal already taken, a visitor, a fixed object and an id that was not given out are all
    // ignored without an event.
    for (const ObjectId id : {bird, walker, oak, ObjectId{77}}) {
        EXPECT_TRUE(run([&](SimContext& ctx) { net_creature(ctx, id); }).empty()) << id;
    }
    EXPECT_TRUE(world.park.creatures().contains(walker));
}

}  // namespace
