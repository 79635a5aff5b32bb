/*
 * Checks the read-only questions put to a world and its catalogue: which types are open to the
 * player, how well they suit a climate, what the card tray lists, what the graphs show and whether
 * a disaster is going on. Most tests turn Row values into a catalogue through make_catalog, set
 * fields of a fresh World directly and compare the answers. GroupFixture supplies a fixed
 * catalogue of growth chains and aliases for the history tests, and the disaster tests fill parks
 * through ParkBuilder.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "queries.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/world.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/park_builder.hpp"

namespace {

using namespace vale_sim;
using vale_formats::ObjectCategory;

// Sums of samples stop at this value instead of wrapping round, which the history and graph tests
// check.
constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// The defaults describe a cheap shrub with a card, so a test names only the leading fields it
// cares about.
struct Row {
    std::string name;
    ObjectCategory category = ObjectCategory::Shrub;
    std::uint16_t price = 10;
    std::uint8_t min_temperature = 0;
    std::uint8_t climate_mask = 0;
    bool card = true;
};

void add(vale_test::CatalogBuilder& b, const Row& row) {
    auto r = b.add(row.category, row.name);
    r.price(row.price).card(row.card);
    // Facilities get neither value, so a temperature given in a People row, such as the 250 in the
    // climate test, is dropped here.
    if (row.category != ObjectCategory::People) r.min_temperature(row.min_temperature).climate_mask(row.climate_mask);
}

// Records get the types 1, 2, ... in the order given.
Catalog make_catalog(const std::vector<Row>& rows) {
    vale_test::CatalogBuilder b;
    for (const auto& row : rows) add(b, row);
    return b.build();
}

ObjectRecord make_record(const Row& row) { return make_catalog({row}).records.front(); }

// A catalogue long enough to hold the gated types 181, 203 and 204.
Catalog gated_catalog() {
    // Rows count from 0 and types from 1, so rows[180] is type 181 and rows[11] is type 12. With
    // 204 rows, 205 is the first type outside.
    std::vector<Row> rows(204, Row{"plain"});
    rows[180].card = false;  // 181 has no card: only the typed word opens it
    rows[11].card = false;
    return make_catalog(rows);
}

// Each gated type is tried on both sides of its limit: 204 is closed to Skink and open to Duck,
// 203 closed to Duck and open to Owl. Without a card even Elk does not open 12 or 181, while the
// special unlock opens 181 for Skink.
TEST(IsAvailable, CardsAndRangerClassGateTheTypes) {
    Catalog catalog = gated_catalog();
    const struct {
        ObjectType type;
        RangerClass ranger;
        bool special_unlock;
        bool available;
    } cases[] = {
        {0, RangerClass::Elk, true, false},       // the visitor
        {205, RangerClass::Elk, true, false},     // outside the catalogue
        {5, RangerClass::Skink, false, true},
        {12, RangerClass::Elk, false, false},     // no card
        {204, RangerClass::Skink, false, false},
        {204, RangerClass::Duck, false, true},
        {203, RangerClass::Duck, false, false},
        {203, RangerClass::Owl, false, true},
        {181, RangerClass::Elk, false, false},    // no card, no word
        {181, RangerClass::Skink, true, true},    // the word opens it below Wolf
    };
    for (const auto& c : cases) {
        World world = World::new_(1);
        world.park.ranger_class = c.ranger;
        world.special_unlock = c.special_unlock;
        EXPECT_EQ(world.is_available(catalog, c.type), c.available) << c.type << " class " << int(c.ranger);
    }
    // Resource flags are indexed by the type itself, not by type less 1. With the flag set, 181
    // opens by rank alone, at Wolf but not yet at Owl.
    catalog.resource_flags[181] = 1;
    World world = World::new_(1);
    world.park.ranger_class = RangerClass::Owl;
    EXPECT_FALSE(world.is_available(catalog, 181));
    world.park.ranger_class = RangerClass::Wolf;
    EXPECT_TRUE(world.is_available(catalog, 181));
}

TEST(ClimateGrade, ScoreRoundsDownAndZoneBitsDecide) {
    const struct {
        ObjectCategory category;
        std::uint8_t climate;
        std::uint8_t min_temperature;
        std::uint8_t climate_mask;
        std::int32_t score;
        std::uint8_t grade;
    } cases[] = {
        {ObjectCategory::Shrub, 5, 30, 2, 100, 0},
        {ObjectCategory::Shrub, 5, 80, 2, 51, 1},
        {ObjectCategory::Shrub, 5, 85, 2, 47, 2},
        {ObjectCategory::Shrub, 5, 36, 2, 94, 1},     // ⌊9800 / 104⌋ = 94, below 95
        {ObjectCategory::Shrub, 8, 140, 2, -6, 2},    // ⌊−300 / 57⌋, not −5
        {ObjectCategory::Shrub, 5, 30, 4, 100, 1},    // only the shifted mask has the zone bit: at best fair
        {ObjectCategory::Shrub, 5, 85, 4, 47, 2},
        {ObjectCategory::Shrub, 5, 30, 1, 100, 2},    // neither has it
        {ObjectCategory::Tree, 0, 115, 4, 100, 0},    // climates 0 to 2 test bit 4
        {ObjectCategory::Tree, 1, 80, 2, 100, 2},
        {ObjectCategory::Flower, 6, 60, 1, 100, 0},   // climate 6 tests bit 1
        {ObjectCategory::Flower, 6, 60, 2, 100, 1},
        {ObjectCategory::Flower, 6, 60, 4, 100, 2},
        {ObjectCategory::Mammal, 5, 30, 0, 100, 0},   // animals ignore the mask
        {ObjectCategory::Bird, 5, 134, 0, 0, 2},
    };
    // In climate 5 the scores fit 100 * (134 - minimum) / 104 rounded down: a minimum of 80 gives
    // 5400 / 104 = 51 and 85 gives 4900 / 104 = 47. Grade 0 is the best and 2 the worst. A mask of
    // 4 shifted right once is 2, the zone bit of climate 5, so it earns grade 1 at most.
    for (const auto& c : cases) {
        const ObjectRecord r = make_record(Row{"x", c.category, 0, c.min_temperature, c.climate_mask});
        EXPECT_EQ(climate_score(r, c.climate), c.score) << int(c.climate) << " " << int(c.min_temperature);
        EXPECT_EQ(climate_grade(r, c.climate), c.grade) << int(c.climate) << " " << int(c.min_temperature)
                                                        << " mask " << int(c.climate_mask);
    }
    // Two cases have no score but still get a grade: a facility suits any climate with 0, and a
    // shrub in climate 9, past the last one, gets the worst.
    const ObjectRecord facility = make_record(Row{"x", ObjectCategory::People, 0, 250, 0});
    EXPECT_EQ(climate_grade(facility, 7), 0);
    EXPECT_FALSE(climate_score(facility, 7).has_value());
    const ObjectRecord shrub = make_record(Row{"x", ObjectCategory::Shrub, 0, 30, 2});
    EXPECT_FALSE(climate_score(shrub, 9).has_value());
    EXPECT_EQ(climate_grade(shrub, 9), 2);
}

// Capitals sort before small letters and a name before its longer forms, so Ash, ash, ashen. Bytes
// have to compare as unsigned, or the 0xC3 of type 4 would come first. Equal names keep the order
// of their types, 2 before 6. Facilities stay in catalogue order, whatever their names or prices.
TEST(CardTray, SortsByNameBytewiseExceptFacilities) {
    const Catalog catalog = make_catalog({
        {"beech"},                                        // 1
        {"ash"},                                          // 2
        {"Ash"},                                          // 3
        {"\xC3\xA9lm"},                                   // 4: a byte above every letter
        {"ashen"},                                        // 5
        {"ash", ObjectCategory::Shrub, 40},               // 6: same name as 2, after it
        {"zinnia", ObjectCategory::Flower},               // 7: another category
        {"nope", ObjectCategory::Shrub, 10, 0, 0, false}, // 8: no card
        {"toilet", ObjectCategory::People, 300},          // 9
        {"bench", ObjectCategory::People, 100},           // 10
    });
    World world = World::new_(1);
    std::vector<ObjectType> order;
    for (const auto& card : world.category_object_types(catalog, 1)) order.push_back(card.object_type);
    EXPECT_EQ(order, (std::vector<ObjectType>{3, 2, 6, 5, 1, 4}));

    order.clear();
    for (const auto& card : world.category_object_types(catalog, 3)) order.push_back(card.object_type);
    EXPECT_EQ(order, (std::vector<ObjectType>{9, 10}));
    EXPECT_TRUE(world.category_object_types(catalog, 5).empty());
}

// Entries hold price, type, category and grade. Minimum temperatures of 30, 80 and 85 in climate 5
// score 100, 51 and 47, hence grades 0, 1 and 2. Type 181 has no card and is listed through the
// special unlock, at 200 instead of its own 900.
TEST(CardTray, PriceCategoryAndGrade) {
    std::vector<Row> rows(181, Row{"plain", ObjectCategory::Tree, 5, 200, 0, false});
    rows[0] = {"free", ObjectCategory::Shrub, 50, 30, 2};
    rows[1] = {"spent", ObjectCategory::Shrub, 60, 85, 2};
    rows[180] = {"special", ObjectCategory::Shrub, 900, 80, 2, false};
    const Catalog catalog = make_catalog(rows);
    World world = World::new_(1);
    world.park.climate = 5;
    world.park.free_items[1] = 2;
    world.park.free_items[2] = 0;
    world.special_unlock = true;

    const auto cards = world.category_object_types(catalog, 1);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0], (CardEntry{0, 1, 1, 0}));       // free while the count is above 0
    EXPECT_EQ(cards[1], (CardEntry{200, 181, 1, 1}));  // the word's price
    EXPECT_EQ(cards[2], (CardEntry{60, 2, 1, 2}));
}

// Trees 1 → 2 → 3, species 4 with its alias 5, and 6 alone.
struct GroupFixture : ::testing::Test {
    Catalog catalog = make();
    World world = World::new_(1);

    static Catalog make() {
        vale_test::CatalogBuilder b;
        b.add(ObjectCategory::Tree).next_stage(2);
        b.add(ObjectCategory::Tree).next_stage(3);
        b.add(ObjectCategory::Tree);
        b.add(ObjectCategory::Mammal).spawn_type(5);
        b.add(ObjectCategory::Mammal).code(6);
        b.add(ObjectCategory::Shrub);
        return b.build();
    }
    // Index 0 of a ring is its newest sample.
    void newest(ObjectType type, std::uint32_t value, std::size_t ring = 0, std::size_t index = 0) {
        world.histories[type].rings[ring][index] = value;
    }
};

// A growth chain is grouped under its last stage only, so asking for stage 1 gives an empty group.
// Species 4 takes in its alias 5, but the alias asked for by itself stands alone.
TEST_F(GroupFixture, GroupsFollowGrowthChainsAndAliases) {
    EXPECT_EQ(type_group(catalog, 3), (std::vector<ObjectType>{1, 2, 3}));
    EXPECT_TRUE(type_group(catalog, 1).empty());
    EXPECT_EQ(type_group(catalog, 4), (std::vector<ObjectType>{4, 5}));
    EXPECT_EQ(type_group(catalog, 5), (std::vector<ObjectType>{5}));
    EXPECT_EQ(type_group(catalog, 6), (std::vector<ObjectType>{6}));
}

// The three stages add up to 1 + 20 + 300 = 321 under type 3, and type 2 gives 0 because its group
// is empty. For species 4 the sum U32_MAX - 1 + 7 stops at the maximum. Type 100 has no record and
// gives 0.
TEST_F(GroupFixture, HistoryValueSumsTheNewestSamplesOfTheGroup) {
    newest(1, 1);
    newest(2, 20);
    newest(3, 300);
    newest(4, U32_MAX - 1);
    newest(5, 7);
    newest(6, 0, 0, 0);
    newest(6, 9, 0, 1);  // not the newest
    EXPECT_EQ(world.history_value(catalog, 3), 321u);
    EXPECT_EQ(world.history_value(catalog, 2), 0u);
    EXPECT_EQ(world.history_value(catalog, 4), U32_MAX);
    EXPECT_EQ(world.history_value(catalog, 6), 0u);
    EXPECT_EQ(world.history_value(catalog, 100), 0u);
}

// Position 0 is 10 + 5 = 15 from stages 1 and 3. In the series for ring 1 the newest sample of
// that ring shows up at position 10, not 0, and its sum stops at the maximum too.
TEST_F(GroupFixture, GraphSeriesAddsTheGroupValueByValue) {
    newest(1, 10, 0, 0);
    newest(3, 5, 0, 0);
    newest(3, 7, 0, 49);
    newest(4, U32_MAX, 1, 0);
    newest(5, 3, 1, 0);
    const GraphSeries trees = world.graph_series(catalog, 3, 0);
    EXPECT_EQ(trees[0], 15u);
    EXPECT_EQ(trees[49], 7u);
    EXPECT_EQ(world.graph_series(catalog, 4, 1)[10], U32_MAX);
    EXPECT_EQ(world.graph_series(catalog, 1, 0), GraphSeries{});
}

TEST_F(GroupFixture, TallyIsACopyOrZeros) {
    world.tallies[4].counters[3] = 8;
    EXPECT_EQ(world.tally(4).counters[3], 8u);
    // A type without an entry reads as a tally of zeros.
    EXPECT_EQ(world.tally(5), Tally{});
}

TEST_F(GroupFixture, PopulationAndIdentification) {
    vale_test::ParkBuilder b;
    b.creature(4, Tile{5, 7});
    b.creature(4, Tile{5, 8});
    b.dead_object(6, Tile{9, 9});
    world.park = b.build();
    world.identified.insert(4);
    EXPECT_EQ(world.population(4), 2u);
    EXPECT_EQ(world.population(5), 0u);
    EXPECT_EQ(world.population(6), 0u);  // dead plants are not counted
    EXPECT_TRUE(world.is_identified(4));
    EXPECT_FALSE(world.is_identified(5));
}

// Types are searched in rising order before ids are looked at: 190 wins over 191 although its
// object came later.
TEST(FirstDisasterObject, ComesFromTheFirstTypeThatHasOne) {
    vale_test::ParkBuilder b;
    const ObjectId early = b.object(191, Tile{5, 7});
    const ObjectId late = b.object(190, Tile{6, 7});
    World world = World::new_(1);
    world.park = b.build();
    // Guards the premise: with the ids the other way round, a search for the lowest id would pass
    // as well.
    ASSERT_LT(early, late);
    EXPECT_EQ(world.first_disaster_object(DisasterKind::Fire), late);
    EXPECT_EQ(world.first_fire_object(), late);
    EXPECT_FALSE(world.first_disaster_object(DisasterKind::Kudzu).has_value());

    const ObjectId dead_kudzu = b.dead_object(195, Tile{7, 7});
    const ObjectId dump = b.object(189, Tile{8, 7});
    const ObjectId alien = b.object(196, Tile{9, 7});
    world.park = b.build();
    EXPECT_EQ(world.first_disaster_object(DisasterKind::Kudzu), dead_kudzu);
    EXPECT_EQ(world.first_disaster_object(DisasterKind::GarbageDump), dump);
    EXPECT_EQ(world.first_disaster_object(DisasterKind::Aliens), alien);
}

// Counts the types 189 to 196 except 193. The burnt ground stays in the park throughout, so the
// answer turns on the kudzu alone.
TEST(DisasterInProgress, WhileAnyHazardObjectIsRegistered) {
    vale_test::ParkBuilder b;
    b.object(193, Tile{5, 7});
    EXPECT_FALSE(disaster_in_progress(b.park()));  // burnt ground only
    const ObjectId kudzu = b.dead_object(194, Tile{6, 7});
    EXPECT_TRUE(disaster_in_progress(b.park()));  // dead kudzu still counts
    b.park().remove_object(kudzu);
    EXPECT_FALSE(disaster_in_progress(b.park()));
    for (const ObjectType type : {189, 190, 191, 192, 195, 196}) {
        // Each type gets a park of its own, so that no other hazard can answer for it.
        vale_test::ParkBuilder one;
        one.object(type, Tile{5, 7});
        EXPECT_TRUE(disaster_in_progress(one.park())) << type;
    }
}

}  // namespace
