/*
 * Checks that a park's records and the indexes derived from them stay in step: covered cells, ids
 * by type, population, and creatures by tile with their counts. Objects and creatures share one id
 * counter, so many cases add both kinds and then ask each index about them. Most tests work on the
 * live park inside a ParkBuilder and end with `registry_faults`, which must come back empty.
 * `ParkTestAccess` sets up states that would take too long, or could not arise, through the
 * ordinary calls. The fixture at the end adds a catalogue for the queries that depend on an
 * object's definition.
 */
#include "vale_sim/park.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "vale_sim/catalog.hpp"
#include "vale_sim/grid.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/park_access.hpp"
#include "vale_test/sim/park_builder.hpp"

namespace {

using vale_formats::ObjectCategory;
using vale_sim::Creature;
using vale_sim::FixedObject;
using vale_sim::FootprintError;
using vale_sim::ObjectId;
using vale_sim::ObjectType;
using vale_sim::Park;
using vale_sim::TerrainLevel;
using vale_sim::Tile;
using vale_test::ParkBuilder;
using vale_test::registry_faults;

// Saved records and offsets put x first, tiles and cells y first: the test
// coordinates differ in y and x on purpose, so that a swap shows.
constexpr Tile AT{5, 7};

// Copies the range into a vector, so that a comparison covers the order of the ids too.
std::vector<ObjectId> ids(const vale_sim::TypeIds& range) { return vale_sim::collect_ids(range); }

FixedObject fixed(ObjectType type, Tile anchor, std::uint8_t size = 1) {
    FixedObject object;
    object.object_type = type;
    object.tile = anchor;
    object.size = size;
    return object;
}

Creature standing(ObjectType type, Tile tile) {
    Creature creature;
    creature.object_type = type;
    creature.tile = tile;
    return creature;
}

TEST(Park, NewParkHasTheDefaults) {
    const Park park = Park::new_();
    EXPECT_EQ(park.calendar.step, 17u);
    EXPECT_EQ(park.climate, 5);
    EXPECT_EQ(park.map_categories, 127);
    EXPECT_EQ(park.entrance, (vale_sim::Entrance{60, 60}));
    EXPECT_EQ(park.next_id(), 1u);
    EXPECT_EQ(park.vegetation, vale_sim::Vegetation::Green);
    EXPECT_EQ(park.ranger_class, vale_sim::RangerClass::Skink);
    ASSERT_EQ(park.tiles.size(), vale_sim::CELL_COUNT);
    // ASSERT ends the test at the first tile that differs instead of reporting thousands of them.
    for (const auto& tile : park.tiles) ASSERT_EQ(tile, vale_sim::TileTerrain{});
    EXPECT_TRUE(registry_faults(park).empty());
}

TEST(Park, TilesAndCellIndexes) {
    EXPECT_EQ(vale_sim::cell_at(5, 7), AT);
    EXPECT_EQ(vale_sim::cell_at(127, 127), (Tile{127, 127}));
    EXPECT_EQ(vale_sim::cell_at(0, 128), std::nullopt);
    EXPECT_EQ(vale_sim::cell_at(-1, 0), std::nullopt);
    // A cell index is y * 128 + x, so 647 is y 5, x 7. The last cell is 127 * 128 + 127 = 16383,
    // and 16384 is the first index with no tile.
    EXPECT_EQ(Park::cell_index_to_tile(5 * 128 + 7), AT);
    EXPECT_EQ(Park::cell_index_to_tile(16383), (Tile{127, 127}));
    EXPECT_EQ(Park::cell_index_to_tile(16384), std::nullopt);
    EXPECT_EQ(vale_sim::tile_text(AT), "Tile { y: 5, x: 7 }");
    EXPECT_EQ(vale_sim::object_type_text(12), "ObjectType(12)");
    EXPECT_EQ(vale_sim::object_id_text(40), "ObjectId(40)");
}

TEST(Footprint, GrowsTowardsSmallerYAndLargerX) {
    // The order is part of the result: the anchor's row first with x rising, then the row above
    // it, y 4.
    EXPECT_EQ(vale_sim::footprint_tiles(2, AT), (std::vector<Tile>{{5, 7}, {5, 8}, {4, 7}, {4, 8}}));
    // Size 0 counts as 1.
    EXPECT_EQ(vale_sim::footprint_tiles(0, AT), std::vector<Tile>{AT});
    // Cells outside the map are left out.
    EXPECT_EQ(vale_sim::footprint_tiles(2, (Tile{0, 127})), std::vector<Tile>{(Tile{0, 127})});
}

TEST(Footprint, FreeOnlyWhenWhollyInsideTheMapAndUncovered) {
    struct Case {
        Tile anchor;
        std::uint8_t size;
        std::optional<FootprintError> error;
    };
    ParkBuilder builder;
    // The one obstacle for the cases below.
    builder.object(1, Tile{4, 8});
    const Park park = builder.build();
    // A footprint of size n covers y down to anchor y - n + 1 and x up to anchor x + n - 1. Size 3
    // at {2, 125} therefore ends exactly at row 0 and column 127 and fits, while size 3 at {6, 6}
    // meets the obstacle {4, 8} with its far corner.
    const Case cases[] = {
        {{1, 126}, 3, FootprintError::leaves_map()},  // reaches row −1 and column 128
        {{2, 125}, 3, std::nullopt},
        {{127, 0}, 1, std::nullopt},
        {{0, 0}, 2, FootprintError::leaves_map()},
        {AT, 2, FootprintError::tile_taken({4, 8})},
        {{6, 6}, 3, FootprintError::tile_taken({4, 8})},
        {{4, 8}, 0, FootprintError::tile_taken({4, 8})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << vale_sim::tile_text(c.anchor) << " size " << int{c.size});
        const auto result = park.footprint_free(fixed(2, c.anchor, c.size));
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *c.error);
        } else {
            ASSERT_TRUE(result.has_value());
            // Success hands back the covered tiles, in the same order as `footprint_tiles`.
            EXPECT_EQ(*result, vale_sim::footprint_tiles(c.size, c.anchor));
        }
    }
}

TEST(Footprint, ErrorMessages) {
    EXPECT_EQ(FootprintError::leaves_map().message(), "footprint leaves the map");
    EXPECT_EQ(FootprintError::tile_taken(AT).message(), "tile Tile { y: 5, x: 7 } already has a fixed object");
}

TEST(Park, AddingAndRemovingAnObjectCoversAndFreesItsFootprint) {
    ParkBuilder builder;
    // A reference to the builder's own park: what the builder adds later is visible here at once.
    Park& park = builder.park();
    const ObjectId big = builder.object(3, AT, 2);
    // The tile just below the big object's anchor. Footprints grow towards smaller y, so the two
    // touch without overlapping.
    const ObjectId small = builder.object(4, Tile{6, 7});
    EXPECT_EQ(big, 1u);
    EXPECT_EQ(small, 2u);
    EXPECT_EQ(park.next_id(), 3u);
    for (const Tile tile : vale_sim::footprint_tiles(2, AT)) {
        EXPECT_EQ(park.cells()[tile.cell_index()], (vale_sim::CellCover{big, 3}));
    }
    EXPECT_EQ(park.population_of(3), 1u);
    // Id 9 is free, so the covered tile {4, 8} is the only ground for the refusal.
    EXPECT_EQ(park.check_object(9, fixed(5, Tile{4, 8})), std::unexpected(FootprintError::tile_taken({4, 8})));

    const auto removed = park.remove_object(big);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->tile, AT);
    for (const Tile tile : vale_sim::footprint_tiles(2, AT)) EXPECT_FALSE(park.cells()[tile.cell_index()]);
    // Freeing the big footprint must leave its neighbour's cell alone.
    EXPECT_TRUE(park.cells()[(Tile{6, 7}).cell_index()].has_value());
    EXPECT_EQ(park.population_of(3), 0u);
    // `population_of` answers 0 for a type with no entry, so these two lines check separately that
    // the emptied entries are erased and not kept with a zero or an empty list.
    EXPECT_FALSE(park.population().contains(3));
    EXPECT_FALSE(park.ids_by_type().contains(3));
    EXPECT_EQ(park.remove_object(big), std::nullopt);
    EXPECT_TRUE(registry_faults(park).empty());
}

TEST(Park, RemovingAnObjectLeavesCellsNowHeldByAnother) {
    // A footprint slot that no longer holds the removed id is not emptied.
    Park park;
    const FixedObject object = fixed(3, AT);
    // On success `check_object` also stores the object under the given id and covers its cells. It
    // does not move the id counter.
    ASSERT_TRUE(park.check_object(7, object));
    // Hands the cell to id 8 behind the registry's back. Removing 7 must compare the id in the
    // cell before clearing it, or the cover of 8 would be lost.
    vale_sim::ParkTestAccess::cell(park, AT) = vale_sim::CellCover{8, 4};
    park.remove_object(7);
    EXPECT_EQ(park.cells()[AT.cell_index()], (vale_sim::CellCover{8, 4}));
}

TEST(Park, MarkingDeadTakesThePlantOutOfThePopulationOnce) {
    ParkBuilder builder;
    Park& park = builder.park();
    const ObjectId dying = builder.object(2, AT);
    const ObjectId living = builder.object(2, Tile{5, 9});
    ASSERT_EQ(park.population_of(2), 2u);

    EXPECT_EQ(park.mark_dead(dying), ObjectType{2});
    // The second call still reports the type but must not count down again: 2 becomes 1, not 0.
    EXPECT_EQ(park.mark_dead(dying), ObjectType{2});
    EXPECT_EQ(park.population_of(2), 1u);
    // A dead plant stays in the list of its type, and can still be `first_of_type`, but leaves the
    // list of living ids.
    EXPECT_EQ(ids(park.objects_of_type(2)), (std::vector<ObjectId>{dying, living}));
    EXPECT_EQ(ids(park.ids_of_type(2)), std::vector<ObjectId>{living});
    EXPECT_EQ(park.first_of_type(2), dying);
    // A dead plant still stands on its tile, so the cell stays covered until the object is
    // removed.
    EXPECT_TRUE(park.cells()[AT.cell_index()].has_value());

    park.remove_object(dying);
    // The dead plant left the population when it was marked, so its removal must not lower the
    // count a second time.
    EXPECT_EQ(park.population_of(2), 1u);
    park.remove_object(living);
    EXPECT_FALSE(park.population().contains(2));
    EXPECT_EQ(park.first_of_type(2), std::nullopt);
    EXPECT_EQ(park.mark_dead(living), std::nullopt);
    EXPECT_TRUE(registry_faults(park).empty());
}

TEST(Park, ARevivedPlantRejoinsThePopulationOnce) {
    ParkBuilder builder;
    Park& park = builder.park();
    const ObjectId plant = builder.object(2, AT);
    park.mark_dead(plant);
    EXPECT_TRUE(park.revive(plant));
    // Reviving a living plant succeeds without effect. Counting it again would give a population
    // of 2.
    EXPECT_TRUE(park.revive(plant));
    EXPECT_FALSE(park.object(plant)->dead);
    EXPECT_EQ(park.population_of(2), 1u);
    EXPECT_EQ(ids(park.ids_of_type(2)), std::vector<ObjectId>{plant});
    // An id that was not handed out gives false.
    EXPECT_FALSE(park.revive(plant + 1));
    EXPECT_TRUE(registry_faults(park).empty());
}

TEST(Park, AnIdThatIsHeldIsNotGivenAgain) {
    ParkBuilder builder;
    Park& park = builder.park();
    const ObjectId tree = builder.object(2, AT);
    const ObjectId deer = builder.creature(4, Tile{7, 5});
    // An id held by either kind blocks both kinds. The tile {9, 9} is free, so the id is the only
    // possible reason for a refusal.
    for (const ObjectId taken : {tree, deer}) {
        const Park before = park;
        EXPECT_EQ(park.check_object(taken, fixed(3, Tile{9, 9})), std::unexpected(vale_sim::FootprintError::id_taken()));
        EXPECT_FALSE(park.add_creature_with_id(taken, standing(4, Tile{9, 9})));
        // A refused call must leave no trace, so the records, the tile lists and the cell are
        // compared with the copy taken before it.
        EXPECT_EQ(park.objects(), before.objects());
        EXPECT_EQ(park.creatures(), before.creatures());
        EXPECT_EQ(park.creatures_by_tile(), before.creatures_by_tile());
        EXPECT_FALSE(park.cells()[(Tile{9, 9}).cell_index()].has_value());
    }
    EXPECT_TRUE(registry_faults(park).empty());
}

TEST(Park, LivingIdsSkipOnlyDeadFixedObjects) {
    // A type held by dead plants and creatures at once: the creatures are
    // yielded without being mistaken for dead objects.
    ParkBuilder builder;
    Park& park = builder.park();
    const ObjectId dead = builder.dead_object(6, AT);
    // Creatures do not cover cells, so this one can share the tile with the dead plant.
    const ObjectId animal = builder.creature(6, AT);
    const ObjectId dead_too = builder.dead_object(6, Tile{9, 9});
    const ObjectId alive = builder.object(6, Tile{10, 9});
    EXPECT_EQ(ids(park.ids_of_type(6)), (std::vector<ObjectId>{animal, alive}));
    EXPECT_EQ(ids(park.objects_of_type(6)), (std::vector<ObjectId>{dead, animal, dead_too, alive}));
    EXPECT_TRUE(park.ids_of_type(99).empty());
    // The creature and the one living object count; the two dead objects do not.
    EXPECT_EQ(park.population_of(6), 2u);
}

TEST(Park, ChangingAnObjectsTypeMovesItsIndexesAndCells) {
    ParkBuilder builder;
    Park& park = builder.park();
    // Size 2, so that the type has to be rewritten in four cells and not just at the anchor.
    const ObjectId young = builder.object(1, AT, 2);
    const ObjectId dead = builder.dead_object(1, Tile{9, 9});

    EXPECT_TRUE(park.set_object_type(young, 2));
    EXPECT_EQ(park.object(young)->object_type, 2);
    EXPECT_EQ(park.object(young)->tile, AT);
    for (const Tile tile : vale_sim::footprint_tiles(2, AT)) {
        // A cell stores the type beside the id, so a change of type that left the cells alone
        // would make them disagree with the record.
        EXPECT_EQ(park.cells()[tile.cell_index()], (vale_sim::CellCover{young, 2}));
    }
    EXPECT_EQ(park.population_of(2), 1u);
    EXPECT_EQ(park.population_of(1), 0u);

    // A dead plant changes type without entering any population.
    EXPECT_TRUE(park.set_object_type(dead, 2));
    EXPECT_EQ(park.population_of(2), 1u);
    EXPECT_EQ(ids(park.objects_of_type(2)), (std::vector<ObjectId>{young, dead}));
    // Both ids have left type 1 by now, and the last one to go takes the entry with it.
    EXPECT_FALSE(park.ids_by_type().contains(1));

    // Setting the type an object already has counts as success and must not enter its id or its
    // population twice.
    EXPECT_TRUE(park.set_object_type(young, 2));
    EXPECT_FALSE(park.set_object_type(99, 2));
    EXPECT_TRUE(registry_faults(park).empty());
}

TEST(Park, ObjectUseIsWrittenOnlyOnExistingObjects) {
    ParkBuilder builder;
    Park& park = builder.park();
    const ObjectId id = builder.object(3, AT);
    EXPECT_EQ(park.object(id)->use.phase, vale_sim::USE_FREE);
    const vale_sim::ObjectUse taken{0, 0, 0};
    EXPECT_TRUE(park.set_object_use(id, taken));
    EXPECT_EQ(park.object(id)->use, taken);
    // No object has this id, so nothing is written and the answer is false.
    EXPECT_FALSE(park.set_object_use(id + 1, taken));
}

TEST(Park, CreaturesOfOneTileKeepTheirOrderAndCount) {
    ParkBuilder builder;
    Park& park = builder.park();
    // All three stand on one tile, and the list keeps the order in which they arrived, whatever
    // their type.
    const ObjectId first = builder.creature(4, AT);
    const ObjectId second = builder.visitor(AT, 0);
    const ObjectId third = builder.creature(4, AT);
    EXPECT_EQ(std::vector<ObjectId>(park.creatures_at(AT).begin(), park.creatures_at(AT).end()),
              (std::vector<ObjectId>{first, second, third}));
    // {7, 5} is the tile with y and x swapped. The two tiles after it lie off the map and must
    // read as empty: taken as a plain index, {5, 128} would be 768, which is the cell of {6, 0}.
    EXPECT_TRUE(park.creatures_at(Tile{7, 5}).empty());
    EXPECT_TRUE(park.creatures_at(Tile{5, 128}).empty());
    EXPECT_TRUE(park.creatures_at(Tile{200, 7}).empty());

    ASSERT_TRUE(park.remove_creature(first).has_value());
    EXPECT_EQ(park.creature_counts()[AT.cell_index()], 2);
    EXPECT_EQ(std::vector<ObjectId>(park.creatures_at(AT).begin(), park.creatures_at(AT).end()),
              (std::vector<ObjectId>{second, third}));
    park.remove_creature(second);
    park.remove_creature(third);
    EXPECT_EQ(park.creature_counts()[AT.cell_index()], 0);
    // The last creature to leave takes the tile's entry with it, as with the population of a type.
    EXPECT_FALSE(park.creatures_by_tile().contains(AT));
    EXPECT_FALSE(park.population().contains(4));
    EXPECT_EQ(park.remove_creature(third), std::nullopt);
    EXPECT_TRUE(registry_faults(park).empty());
}

TEST(Park, AVisitorsColourSetZeroIsAColourSet) {
    ParkBuilder builder;
    const ObjectId plain = builder.visitor(AT, std::nullopt);
    const ObjectId coloured = builder.visitor(AT, 0);
    // No colour set and colour set 0 are different states, and they must also make two otherwise
    // equal records differ.
    EXPECT_EQ(builder.park().creature(plain)->colour_set, std::nullopt);
    EXPECT_EQ(builder.park().creature(coloured)->colour_set, std::optional<std::uint8_t>{0});
    EXPECT_NE(*builder.park().creature(plain), *builder.park().creature(coloured));
    EXPECT_EQ(builder.park().creature(plain)->progress, vale_sim::PROGRESS_CENTRE);
}

TEST(Park, MovingACreatureUpdatesTileAndTypeIndexes) {
    ParkBuilder builder;
    Park& park = builder.park();
    const ObjectId id = builder.creature(4, AT);
    // A second creature on the same tile and of the same type, so the old counts must fall to 1
    // and not vanish.
    const ObjectId other = builder.creature(4, AT);

    // A move takes a complete new record: copy the stored one, change the copy and pass it in. The
    // stored tile and type are what `move_creature` must unlink from, so the change must not be
    // made in place beforehand.
    Creature moved = *park.creature(id);
    moved.tile = Tile{6, 7};
    moved.object_type = 5;
    park.move_creature(id, moved);
    EXPECT_EQ(*park.creature(id), moved);
    EXPECT_EQ(park.creature_counts()[AT.cell_index()], 1);
    EXPECT_EQ(park.creature_counts()[(Tile{6, 7}).cell_index()], 1);
    EXPECT_EQ(park.population_of(4), 1u);
    EXPECT_EQ(park.population_of(5), 1u);
    EXPECT_EQ(ids(park.ids_of_type(5)), std::vector<ObjectId>{id});
    EXPECT_TRUE(registry_faults(park).empty());

    // Same tile and type: only the record changes; the tile's order stays.
    Creature turned = *park.creature(other);
    turned.motion = {1, 2, 3};
    turned.progress = 30;
    park.move_creature(other, turned);
    EXPECT_EQ(*park.creature(other), turned);
    EXPECT_EQ(park.creatures_by_tile().at(AT), std::vector<ObjectId>{other});

    const Park before = park;
    // An id with no creature is ignored; the record passed in must not be added under it.
    park.move_creature(99, moved);
    EXPECT_EQ(park.creatures(), before.creatures());
    EXPECT_TRUE(registry_faults(park).empty());
}

TEST(Park, UnlinkingRemovesEveryOccurrenceAndKeepsTheOthersInOrder) {
    Park park;
    // Explicit ids do not advance the counter, so it is first put above the ones used here.
    vale_sim::ParkTestAccess::set_next_id(park, 10);
    park.add_creature_with_id(1, standing(4, AT));
    park.add_creature_with_id(2, standing(4, AT));
    // Makes the tile's list 1, 2, 1 while the count stays at 2.
    vale_sim::ParkTestAccess::tile_list(park, AT).push_back(1);
    vale_sim::ParkTestAccess::unlink_creature_tile(park, 1, AT);
    EXPECT_EQ(park.creatures_by_tile().at(AT), std::vector<ObjectId>{2});
    // Both entries of id 1 are gone, yet the count falls from 2 to 1, the length of the remaining
    // list. Taking one off per entry removed would give 0.
    EXPECT_EQ(park.creature_counts()[AT.cell_index()], 1);
    vale_sim::ParkTestAccess::unlink_creature_tile(park, 2, Tile{7, 5});  // no entry there: nothing
    EXPECT_EQ(park.creature_counts()[AT.cell_index()], 1);
    vale_sim::ParkTestAccess::unlink_creature_tile(park, 2, AT);
    EXPECT_FALSE(park.creatures_by_tile().contains(AT));
    EXPECT_EQ(park.creature_counts()[AT.cell_index()], 0);
}

TEST(Park, SavedCreaturesKeepTheirTileOrderAndIndexTheirTypesInIdOrder) {
    Park park;
    vale_sim::ParkTestAccess::set_next_id(park, 20);
    FixedObject tree;
    tree.object_type = 1;
    tree.tile = Tile{9, 9};
    // Puts an object on id 6, between the creature ids, for the case further down where an object
    // holds the id.
    ASSERT_TRUE(park.check_object(6, tree));
    const std::vector<std::pair<ObjectId, Creature>> saved = {
        {9, standing(4, AT)}, {3, standing(4, AT)}, {7, standing(5, Tile{7, 5})}, {5, standing(4, AT)}};
    // An empty answer means that every entry was added; otherwise the answer is the id that was
    // already taken.
    EXPECT_EQ(park.add_saved_creatures(saved), std::nullopt);
    // The saved order 9, 3, 5 decides the list of the tile, while the index of type 4 sorts the
    // same ids to 3, 5, 9. Sorting the input once for both would lose the tile order.
    EXPECT_EQ(park.creatures_by_tile().at(AT), (std::vector<ObjectId>{9, 3, 5}));
    EXPECT_EQ(park.ids_by_type().at(4), (std::vector<ObjectId>{3, 5, 9}));
    EXPECT_EQ(park.population_of(4), 3u);
    EXPECT_TRUE(registry_faults(park).empty());

    // The first entry, in the given order, whose id is already taken; then
    // nothing is added.
    struct Case {
        const char* name;
        std::vector<std::pair<ObjectId, Creature>> saved;
        ObjectId taken;
    };
    // In the first two cases a free id comes before the taken one, so adding entries while
    // checking would leave 11 or 12 behind. In the third the repeated 14 comes before 9, which is
    // held as well, so 14 is the answer.
    const Case cases[] = {
        {"a creature's", {{11, standing(4, AT)}, {3, standing(4, AT)}}, 3},
        {"an object's", {{12, standing(4, AT)}, {6, standing(4, AT)}}, 6},
        {"an earlier entry's", {{14, standing(4, AT)}, {13, standing(4, AT)}, {14, standing(4, AT)}, {9, standing(4, AT)}}, 14},
    };
    for (const Case& c : cases) {
        const Park before = park;
        EXPECT_EQ(park.add_saved_creatures(c.saved), c.taken) << c.name;
        EXPECT_EQ(park.creatures(), before.creatures()) << c.name;
        EXPECT_EQ(park.creatures_by_tile(), before.creatures_by_tile()) << c.name;
        EXPECT_EQ(park.ids_by_type(), before.ids_by_type()) << c.name;
        EXPECT_EQ(park.population(), before.population()) << c.name;
    }
}

TEST(Park, CreatureCountSaturates) {
    Park park;
    // One creature more than a count of 65535 can show. Each add is asserted, so the full count
    // limits neither the list nor the ids.
    for (int i = 0; i < 65536; ++i) ASSERT_TRUE(park.add_creature(standing(4, AT)).has_value());
    EXPECT_EQ(park.creature_counts()[AT.cell_index()], 65535);
    park.remove_creature(1);
    // 65535 creatures are left, so the capped count is exact again. Subtracting one from the
    // capped value would already give 65534 here, one too few.
    EXPECT_EQ(park.creature_counts()[AT.cell_index()], 65535);
    park.remove_creature(2);
    EXPECT_EQ(park.creature_counts()[AT.cell_index()], 65534);
    // 65536 less two. The population is not capped at 65535 as the tile count is.
    EXPECT_EQ(park.population_of(4), 65534u);
}

TEST(Park, NoIdIsHandedOutOnceTheCounterIsExhausted) {
    constexpr ObjectId LAST = std::numeric_limits<ObjectId>::max();
    Park park;
    // Leaves exactly two ids to give, LAST - 2 and LAST - 1. The counter then rests on LAST, which
    // is itself not handed out.
    vale_sim::ParkTestAccess::set_next_id(park, LAST - 2);
    ASSERT_TRUE(park.add_object_if_free(fixed(2, Tile{9, 9})).has_value());
    const auto last_creature = park.add_creature(standing(4, AT));
    EXPECT_EQ(last_creature, LAST - 1);
    EXPECT_EQ(park.next_id(), LAST);

    const Park before = park;
    EXPECT_EQ(park.add_creature(standing(4, AT)), std::nullopt);
    // The footprint is free but no id is left: the outer result holds a value and the inner one is
    // empty. The taken footprint below gives an error instead, so the footprint has to be judged
    // before the id.
    const auto object = park.add_object_if_free(fixed(2, Tile{10, 9}));
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(*object, std::nullopt);
    // A taken footprint is still reported as such.
    EXPECT_EQ(park.add_object_if_free(fixed(2, Tile{9, 9})), std::unexpected(FootprintError::tile_taken({9, 9})));
    EXPECT_EQ(park.next_id(), LAST);
    EXPECT_EQ(park.creatures(), before.creatures());
    EXPECT_EQ(park.objects(), before.objects());
    EXPECT_EQ(park.cells(), before.cells());
    EXPECT_EQ(park.population(), before.population());
    EXPECT_TRUE(registry_faults(park).empty());
}

// A restored counter must lie above every stored id, in the table or beyond it,
// or fresh ids would land on stored ones.
TEST(Park, ARestoredCounterLiesAboveEveryStoredId) {
    constexpr ObjectId LAST = std::numeric_limits<ObjectId>::max();
    Park park;
    ASSERT_TRUE(park.check_object(4, fixed(2, Tile{3, 3})));
    park.add_creature_with_id(7, standing(4, AT));
    // Creature 7 holds the highest id, so 7 is refused and 8 is the lowest value accepted. A
    // refusal leaves the counter as it was, at 1.
    EXPECT_FALSE(park.restore_next_id(7));
    EXPECT_EQ(park.next_id(), 1u);
    EXPECT_TRUE(park.restore_next_id(8));
    EXPECT_EQ(park.add_creature(standing(4, AT)), 8u);
    // An id far above the others raises the lowest accepted value to LAST - 4.
    ASSERT_TRUE(park.check_object(LAST - 5, fixed(2, Tile{9, 9})));
    EXPECT_FALSE(park.restore_next_id(LAST - 5));
    EXPECT_TRUE(park.restore_next_id(LAST - 4));
    park.remove_object(LAST - 5);
    park.remove_creature(8);
    // The counter may also go back down. With LAST - 5 and 8 removed the highest stored id is 7
    // again, so 8 is accepted.
    EXPECT_TRUE(park.restore_next_id(8));
}

// A saved park may hold ids close to the end of the counter; they are found,
// changed and forgotten like any other, whether they came before or after the
// first lookup, and in a copy of the park.
TEST(Park, IdsAtTheEndOfTheCounterAreFoundLikeAnyOther) {
    constexpr ObjectId LAST = std::numeric_limits<ObjectId>::max();
    Park park;
    ASSERT_TRUE(park.check_object(1, fixed(2, Tile{3, 3})));
    vale_sim::ParkTestAccess::set_next_id(park, 2);
    // This is the first lookup, made while the counter is just 2. The ids near the end come after
    // it, so nothing set up here may assume that later ids stay small.
    ASSERT_NE(park.object(1), nullptr);
    vale_sim::ParkTestAccess::set_next_id(park, LAST - 3);
    ASSERT_TRUE(park.check_object(LAST - 3, fixed(2, Tile{9, 9})));
    vale_sim::ParkTestAccess::set_next_id(park, LAST - 2);
    const auto added = park.add_object_if_free(fixed(2, Tile{9, 10}));
    ASSERT_TRUE(added.has_value());
    ASSERT_EQ(*added, LAST - 2);
    ASSERT_EQ(park.add_creature(standing(4, AT)), LAST - 1);

    const Park copy = park;
    // The cast gives both list elements the same pointer type, which the loop's initialiser list
    // needs.
    for (const Park* seen : {static_cast<const Park*>(&park), &copy}) {
        ASSERT_NE(seen->object(LAST - 3), nullptr);
        EXPECT_EQ(seen->object(LAST - 2)->tile, (Tile{9, 10}));
        EXPECT_EQ(seen->creature(LAST - 1)->tile, AT);
        // An id of one kind must not be found as the other: LAST - 1 is a creature and LAST - 2 an
        // object.
        EXPECT_EQ(seen->object(LAST - 1), nullptr);
        EXPECT_EQ(seen->creature(LAST - 2), nullptr);
        EXPECT_EQ(seen->object(1)->tile, (Tile{3, 3}));
    }

    EXPECT_EQ(park.mark_dead(LAST - 2), std::optional<ObjectType>(2));
    EXPECT_TRUE(park.object(LAST - 2)->dead);
    EXPECT_TRUE(park.set_object_type(LAST - 3, 6));
    EXPECT_EQ(park.object(LAST - 3)->object_type, 6);
    park.move_creature(LAST - 1, standing(4, Tile{1, 2}));
    EXPECT_EQ(park.creature(LAST - 1)->tile, (Tile{1, 2}));
    EXPECT_TRUE(park.remove_object(LAST - 2).has_value());
    EXPECT_TRUE(park.remove_creature(LAST - 1).has_value());
    EXPECT_EQ(park.object(LAST - 2), nullptr);
    EXPECT_EQ(park.creature(LAST - 1), nullptr);
    // LAST - 2 was removed and LAST - 3 is now of type 6, which leaves id 1 alone in type 2.
    EXPECT_EQ(ids(park.ids_of_type(2)), (std::vector<ObjectId>{1}));
    EXPECT_TRUE(registry_faults(park).empty());
}

TEST(Park, DirectionAfterTurn) {
    // Rows: from facing 0..4 (4 counts as 0); columns: to facing 0..3.
    const std::optional<std::uint8_t> none;
    // Only quarter turns have a direction. Keeping the facing, or reversing it as from 0 to 2,
    // gives none. The last row repeats the first because 4 counts as 0.
    const std::optional<std::uint8_t> table[5][4] = {
        {none, 1, none, 5},
        {8, none, 2, none},
        {none, 7, none, 3},
        {4, none, 6, none},
        {none, 1, none, 5},
    };
    for (std::uint8_t from = 0; from < 5; ++from) {
        for (std::uint8_t to = 0; to < 4; ++to) {
            // The `int` conversions make the failure message show numbers; a uint8_t would be
            // printed as a character.
            EXPECT_EQ(vale_sim::direction_after_turn(from, to), table[from][to]) << int{from} << " → " << int{to};
        }
    }
    // A target facing above 3 gives none.
    EXPECT_EQ(vale_sim::direction_after_turn(0, 5), none);
}

// Gives each test a catalogue of 190 types, with a path as type 1 and a tree as type 2. Tests may
// edit entries through `catalog_` before they call `build()`.
class ParkCatalogTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = catalog_.add(ObjectCategory::People).code(1);
        tree_ = catalog_.add(ObjectCategory::Tree);
        // Types 3..190 are people facilities unless changed by a test.
        while (catalog_.records().size() < 190) catalog_.add(ObjectCategory::People);
        facility_ = 3;
    }
    vale_test::CatalogBuilder catalog_;
    ObjectType path_ = 0;
    ObjectType tree_ = 0;
    ObjectType facility_ = 0;
};

TEST_F(ParkCatalogTest, PeopleFacilityAt) {
    const vale_sim::Catalog catalog = catalog_.build();
    ParkBuilder builder;
    // The row starts at {5, 7}, so its third character, the water, lands on {5, 9}.
    builder.terrain({"..~"}, Tile{5, 7});
    builder.object(facility_, AT);
    builder.object(path_, Tile{6, 7});
    builder.object(tree_, Tile{7, 7});
    // 173, 174, 187 and 188 have the same plain people entry in the catalogue, yet only 187 is
    // expected to count. The other three are told apart by type number alone, and 187 shows that
    // the exception does not spread to the number beside 188.
    builder.object(173, Tile{8, 7});
    builder.object(174, Tile{9, 7});
    builder.object(188, Tile{10, 7});
    builder.object(187, Tile{11, 7});
    builder.object(facility_, Tile{5, 9});  // on shallow water
    builder.object(191, Tile{12, 7});       // beyond the catalogue
    const Park park = builder.build();
    struct Case {
        Tile tile;
        bool expected;
    };
    // The last four tiles hold no object: {5, 8} is empty, {7, 5} is the first facility with y and
    // x swapped, and two lie off the map.
    const Case cases[] = {
        {{5, 7}, true},   {{6, 7}, false},  {{7, 7}, false}, {{8, 7}, false}, {{9, 7}, false},   {{10, 7}, false},
        {{11, 7}, true},  {{5, 9}, false},  {{12, 7}, false}, {{5, 8}, false}, {{7, 5}, false}, {{5, 200}, false},
        {{128, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(park.people_facility_at(c.tile, catalog), c.expected) << "y " << int{c.tile.y} << " x " << int{c.tile.x};
    }
}

TEST_F(ParkCatalogTest, EntryTileFromTheBuildingDefinitionOrThePeopleOffset) {
    catalog_.edit(10).entry_tile(2, -1);
    // Has a people offset as well, which would lead to {6, 8}. The expected empty result shows
    // that an entry tile of (0, 0) does not fall back to the offset.
    catalog_.edit(11).entry_tile(0, 0).people_offset(1, 1);
    // Adding 7 or 5 to this value exceeds a 32-bit int, so the sum needs a wider type or a range
    // check first.
    catalog_.edit(12).entry_tile(2147483647, 2147483647);
    catalog_.edit(13).people_offset(-1, 1);
    // One past the edge: x 7 - 8 is -1, which must not wrap round to a large column. The next line
    // does the same for the people offset, with 7 - 128 = -121.
    catalog_.edit(14).entry_tile(-8, 0);
    catalog_.edit(15).people_offset(-128, 0);
    const vale_sim::Catalog catalog = catalog_.build();
    struct Case {
        ObjectType type;
        Tile anchor;
        std::optional<Tile> expected;
    };
    // Offsets are given x first and tiles y first, so (2, -1) from {5, 7} leads to y 4, x 9. Types
    // 0 and 191 lie just outside the catalogue's 1 to 190 and must give an empty result.
    const Case cases[] = {
        {10, AT, Tile{4, 9}},           // x + 2, y − 1
        {11, AT, std::nullopt},         // an entry tile of (0, 0) is none
        {12, AT, std::nullopt},         // far outside, without overflow
        {13, AT, Tile{6, 6}},           // people offset x − 1, y + 1
        {14, AT, std::nullopt},         // x − 8 leaves the map
        {15, AT, std::nullopt},
        {facility_, AT, std::nullopt},  // no offset
        {tree_, AT, std::nullopt},      // not a people body
        {0, AT, std::nullopt},
        {191, AT, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vale_sim::object_entry_tile(catalog, fixed(c.type, c.anchor)), c.expected) << "type " << c.type;
    }
}

}  // namespace
