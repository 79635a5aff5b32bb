/*
 * Checks the figures that animal behaviour rests on: the profile derived from a catalog record,
 * the census of food in the park, and the saved bytes of targets and census. A Scene supplies
 * catalog and world; the tests place objects in it, and take_food_census turns the world into
 * populations, supply and demand per food class, and stocks per coarse cell. The saving tests pass
 * such results through save_park and load_park. They use two starting states: sample_animals is
 * full, so that stray changes show, and small_section is short, with known byte offsets to patch.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "animal_scene.hpp"
#include "save_writer.hpp"
#include "subsystems/animals.hpp"
#include "vale_test/sim/park_access.hpp"

namespace {

using namespace animal_scene;
using vale_formats::AnimationDef;
using vale_formats::FrameRange;
using vale_sim::Animals;
using vale_sim::FoodCensus;

TEST(AnimalProfile, SpeedAndTurnLengthComeFromTheAnimation) {
    struct Row {
        const char* name;
        std::optional<AnimationDef> def;
        std::uint8_t speed;
        std::uint8_t turn_ticks;
    };
    // A FrameRange includes both ends, so n frames from 0 end at n − 1. Pass at least 1 or an
    // empty optional: 0 − 1 would wrap in unsigned arithmetic.
    auto def = [](std::optional<std::uint32_t> speed, std::optional<std::uint32_t> turn_frames,
                  std::optional<std::uint32_t> loop_frames) {
        AnimationDef d;
        d.speed = speed;
        if (turn_frames) d.turn_frames = vale_formats::FrameList{FrameRange{0, *turn_frames - 1}};
        // The loop starts at frame 100 so that the number of frames, not the last frame's index,
        // has to decide: 40 frames run 100..139 and give 40 / 4 = 10 ticks, while 139 / 4 would
        // give 34.
        if (loop_frames) d.loop_frames = vale_formats::FrameList{FrameRange{100, 100 + *loop_frames - 1}};
        return d;
    };
    // Four frames make one tick, rounded down and then held within 1..255: 12 / 4 = 3, 3 / 4 = 0
    // becomes 1, and 2000 / 4 = 500 becomes 255. Speed is held within 1..24, but an animal with no
    // definition at all gets 2, not the 1 of a definition that lacks a speed.
    const Row rows[] = {
        {"no definition", std::nullopt, 2, 1},
        {"a definition without speed or frames", def({}, {}, {}), 1, 1},
        {"speed 0 becomes 1", def(0, {}, {}), 1, 1},
        {"speed 5", def(5, {}, {}), 5, 1},
        {"speed 30 is capped at 24", def(30, {}, {}), 24, 1},
        {"12 turn frames last 3 ticks", def(5, 12, {}), 5, 3},
        {"without turn frames the loop counts", def(5, {}, 40), 5, 10},
        {"turn frames win over loop frames", def(5, 8, 40), 5, 2},
        {"3 frames still last a tick", def(5, 3, {}), 5, 1},
        {"2000 frames are capped at 255 ticks", def(5, 2000, {}), 5, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene([&](vale_test::CatalogBuilder& b) {
            // The first row leaves the rabbit's record as the scene builds it, so it relies on
            // that record having no animation of its own.
            if (row.def) b.edit(RABBIT).animation(*row.def);
        });
        const auto profile = vale_sim::animal_profile(scene.catalog, RABBIT);
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->speed, row.speed);
        EXPECT_EQ(profile->turn_ticks, row.turn_ticks);
    }
}

TEST(AnimalProfile, CopiesTheRecordAndMarksPredatorsAndWildlife) {
    Scene scene;
    const auto rabbit = scene.profile(RABBIT);
    EXPECT_EQ(rabbit.object_type, RABBIT);
    EXPECT_EQ(rabbit.growth_step, 10u);
    EXPECT_EQ(rabbit.food_need, 8u);
    EXPECT_EQ(rabbit.max_health, 100);
    EXPECT_EQ(rabbit.min_temperature, 30);
    EXPECT_EQ(rabbit.lifespan, 100u);
    EXPECT_EQ(rabbit.spawn_type, RABBIT);
    EXPECT_EQ(rabbit.brood, 3);
    EXPECT_EQ(rabbit.food_mask, 1u << 2);
    EXPECT_EQ(rabbit.diet_mask, 1u);
    EXPECT_EQ(rabbit.category, vale_formats::ObjectCategory::Mammal);
    EXPECT_FALSE(rabbit.predator);
    EXPECT_FALSE(rabbit.wildlife);
    EXPECT_TRUE(scene.profile(FOX).predator);
    EXPECT_TRUE(scene.profile(DUCK).wildlife);
    EXPECT_EQ(scene.profile(HERON).terrain_mask, 3);
    // Plants, buildings and the types 0 and 200 have no profile, so a caller must test the result
    // before reading it.
    for (ObjectType none : {ObjectType{0}, GRASS, BUSH, KIOSK, ObjectType{200}})
        EXPECT_FALSE(vale_sim::animal_profile(scene.catalog, none)) << none;
}

TEST(FoodCensus, CountsPopulationsSupplyDemandAndTheCells) {
    // Deep water at (0, 0..2) in coarse cell 0; shallow water filling the
    // coarse cell 2 × 32 + 3 (rows 8..11, columns 12..15).
    Scene scene({}, {"###", "", "", "", "", "", "", "", "            ~~~~", "            ~~~~", "            ~~~~",
                     "            ~~~~"});
    // Both tiles lie in coarse cell (40 / 4) × 32 + 41 / 4 = 330, as do the rabbits below.
    for (std::uint8_t x : {41, 42}) scene.object(GRASS, Tile{40, x});
    for (std::uint8_t x = 0; x < 8; ++x) scene.object(GRASS, Tile{44, x});
    scene.animal(RABBIT, Tile{41, 40});
    scene.animal(RABBIT, Tile{41, 41});
    // A second rabbit on the same tile adds to population, supply and demand, but not to the
    // insect-bearing tiles, which are counted once however many animals stand there.
    scene.animal(RABBIT, Tile{41, 41});
    scene.animal(FOX, Tile{60, 60});
    scene.object(KIOSK, Tile{70, 70});
    // This changes the park's counter alone. No bush stands on the map, so the insect cells are
    // unaffected, while the census entry must stop at the largest 32-bit value instead of
    // wrapping.
    vale_sim::ParkTestAccess::set_population(scene.world.park, BUSH, 5'000'000'000);  // beyond the u32 range

    const FoodCensus census = vale_sim::take_food_census(scene.catalog, scene.world);

    constexpr std::uint32_t MAX = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(census.populations, (std::map<ObjectType, std::uint32_t>{{GRASS, 10}, {BUSH, MAX}, {RABBIT, 3}, {FOX, 1}}));
    std::array<std::uint64_t, 16> supply{};
    // Supply is the head count times a yield per head. It needs 64 bits: the capped bush count
    // times 4 is 17,179,869,180.
    supply[0] = 10 * 3;
    supply[1] = std::uint64_t{MAX} * 4;
    supply[2] = 3 * 10;
    supply[9] = 8;
    std::array<std::uint64_t, 16> demand{};
    demand[0] = 3 * 8;
    // The fox's need of 10 is charged in full to both classes it eats from, not split between
    // them.
    demand[2] = 10;
    demand[15] = 10;
    EXPECT_EQ(census.supply, supply);
    EXPECT_EQ(census.demand, demand);

    // Coarse cells are 4 × 4 tiles, so a map 128 tiles wide has 32 × 32 = 1024 of them. The sizes
    // are asserted first because the loop indexes both lists.
    ASSERT_EQ(census.insect_cells.size(), 1024u);
    ASSERT_EQ(census.fish_cells.size(), 1024u);
    // Insect-bearing tiles: two grass and two rabbit tiles in cell 330, four
    // grass tiles in each of cells 352 and 353; the fox's class carries none.
    for (std::size_t c = 0; c < 1024; ++c) {
        const std::uint8_t insects = (c == 330 || c == 352 || c == 353) ? 4 : 2;
        ASSERT_EQ(census.insect_cells[c], insects) << "cell " << c;
        ASSERT_EQ(census.fish_cells[c], c == 67 ? 4 : 0) << "cell " << c;
    }
    // The park total comes from the 12 bearing tiles, with integer division giving 1. The base
    // value of 2 in each cell does not enter it.
    EXPECT_EQ(census.insects, 12u / 8);
    // 3 deep tiles and 16 shallow ones make 19. Deep water counts here even though its three tiles
    // leave cell 0 without fish.
    EXPECT_EQ(census.fish, 19u);
}

TEST(FoodCensus, AnEmptyParkHasTheFloorValues) {
    Scene scene;
    const FoodCensus census = vale_sim::take_food_census(scene.catalog, scene.world);
    EXPECT_TRUE(census.populations.empty());
    EXPECT_EQ(census.insect_cells, std::vector<std::uint8_t>(1024, 2));
    EXPECT_EQ(census.fish_cells, std::vector<std::uint8_t>(1024, 0));
    EXPECT_EQ(census.insects, 0u);
    EXPECT_EQ(census.fish, 0u);
}

TEST(FoodCensus, TileFoodMasks) {
    Scene scene;
    scene.object(LITTER, Tile{5, 7});
    scene.object(DUMP, Tile{10, 20});  // covers rows 9..10, columns 20..21
    scene.object(FIRE, Tile{12, 3});
    scene.object(GRASS, Tile{7, 5});
    scene.animal(RABBIT, Tile{7, 5});
    scene.animal(RABBIT, Tile{30, 31});
    scene.animal(FINCH, Tile{30, 31});
    struct Row {
        Tile at;
        std::uint32_t mask;
    };
    // Bit n stands for food class n, and the bits of everything on a tile are combined: grass
    // gives bit 0 and the rabbit bit 2, hence 0b101. An object of several tiles shows up at its
    // anchor alone.
    const Row rows[] = {
        {{5, 7}, 0x4000},           // litter
        {{10, 20}, 0x4000},         // the dump's anchor
        {{9, 21}, 0},               // the rest of the dump
        {{10, 21}, 0},
        {{12, 3}, 0x4000},          // fire
        {{7, 5}, 0b101},            // grass with a rabbit on it
        {{30, 31}, (1u << 2) | (1u << 5)},
        {{60, 60}, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(vale_sim::tile_food_mask(scene.catalog, scene.world.park, row.at), row.mask)
            << "tile " << row.at.y << "," << row.at.x;
}

TEST(FoodCensus, ShortageNeedsADeficitOfAUnitPerHead) {
    struct Row {
        std::uint64_t supply0;
        std::uint64_t demand0;
        std::uint64_t supply1;
        std::uint64_t demand1;
        std::uint32_t mask;
        std::uint64_t population;
        bool shortage;
    };
    // The balance, supply minus demand over the mask's classes, is divided by the population with
    // truncation toward zero, and a negative quotient is a shortage. Three animals lacking 2 units
    // get −2 / 3 = 0, so none; lacking 3 they get −1. In the last row 2^32 becomes 0 in 32 bits,
    // leaving 0 − 1 = −1.
    const Row rows[] = {
        {0, 1, 0, 0, 0b01, 1, true},                         // −1 per head
        {0, 2, 0, 0, 0b01, 3, false},                        // −2 / 3 truncates to 0
        {0, 3, 0, 0, 0b01, 3, true},
        {0, 5, 0, 0, 0b01, 0, false},                        // nobody to go short
        {0, 5, 0, 0, 0b01, std::uint64_t{1} << 32, false},   // beyond the u32 range
        {5, 0, 0, 7, 0b11, 2, true},                         // classes add up: −2 / 2
        {5, 0, 0, 7, 0b01, 2, false},                        // only the mask's classes
        {0, 0, 0, 7, 0x10001, 2, false},                     // bit 16 is no class
        {std::uint64_t{1} << 32, 1, 0, 0, 0b01, 1, true},    // summed in signed 32 bits
    };
    for (const Row& row : rows) {
        FoodCensus census;
        census.supply[0] = row.supply0;
        census.demand[0] = row.demand0;
        census.supply[1] = row.supply1;
        census.demand[1] = row.demand1;
        EXPECT_EQ(vale_sim::food_shortage(census, row.mask, row.population), row.shortage)
            << row.supply0 << "-" << row.demand0 << " " << row.supply1 << "-" << row.demand1 << " mask " << row.mask
            << " population " << row.population;
    }
}

// ---------------------------------------------------------------- saved section

Animals sample_animals() {
    Scene scene({}, {"~~~~"});
    scene.object(GRASS, Tile{40, 41});
    scene.animal(RABBIT, Tile{41, 40});
    scene.animal(FOX, Tile{60, 60});
    Animals animals;
    animals.census = vale_sim::take_food_census(scene.catalog, scene.world);
    // These two values differ from what a census yields (at least 2 insects per cell, 4 fish for
    // four water tiles), so a loader that recounted instead of reading them would be caught.
    animals.census.insect_cells[5] = 0;  // eaten down
    animals.census.fish = 3;
    animals.targets = {{7, Tile{5, 9}}, {12, Tile{127, 0}}};
    return animals;
}

TEST(AnimalsSection, RoundTripsTargetsAndCensus) {
    for (const bool with_census : {true, false}) {
        SCOPED_TRACE(with_census ? "after a census" : "before the first census");
        Animals saved = with_census ? sample_animals() : Animals{};
        if (!with_census) saved.targets = {{3, Tile{1, 2}}};
        std::vector<std::uint8_t> bytes;
        saved.save_park(bytes);
        // In order: target count, 6 bytes per target, census count, 6 bytes per entry, 32 sums of
        // 8 bytes for supply and demand, the flag for the cell lists, the two lists of 1024 bytes
        // if present, and two 4-byte totals.
        EXPECT_EQ(bytes.size(), with_census ? 4 + 12 + 4 + 3 * 6 + 256 + 1 + 2048 + 8 : 4 + 6 + 4 + 256 + 1 + 8);
        // The first target: id, then column and row.
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 10),
                  with_census ? (std::vector<std::uint8_t>{7, 0, 0, 0, 9, 5}) : (std::vector<std::uint8_t>{3, 0, 0, 0, 2, 1}));
        bytes.push_back(0xEE);  // what follows the section is not the section's
        Animals loaded;
        vale_sim::ByteCursor cursor = bytes;
        ASSERT_TRUE(loaded.load_park(cursor));
        // The loader advances the cursor past its own section and no further, so the next section
        // can be read from the same cursor.
        EXPECT_EQ(cursor.size(), 1u);
        EXPECT_EQ(loaded.targets, saved.targets);
        EXPECT_EQ(loaded.census, saved.census);
    }
}

// One target (id 7 at column 9, row 5), one census entry (type 3, count 4), no
// cell lists: the offsets the patches below refer to.
std::vector<std::uint8_t> small_section() {
    Animals animals;
    animals.targets = {{7, Tile{5, 9}}};
    animals.census.populations = {{3, 4}};
    std::vector<std::uint8_t> bytes;
    animals.save_park(bytes);
    return bytes;
}
// The target count fills bytes 0..3, the target 4..9, the census count 10..13 and its entry
// 14..19. The 256 bytes of sums follow, which puts the flag at 276. A change to small_section or
// the layout shifts these.
constexpr std::size_t TARGET = 4;
constexpr std::size_t CENSUS_COUNT = 10;
constexpr std::size_t CENSUS_ENTRY = 14;
constexpr std::size_t FLAG = 20 + 256;

// Writes the lowest byte first, as the section does, whatever the host's byte order. The bytes up
// to at + 3 must already exist.
void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(AnimalsSection, LoadErrorsLeaveTheStateAlone) {
    struct Row {
        const char* detail;
        std::function<void(std::vector<std::uint8_t>&)> patch;
    };
    // Each patch breaks a valid section of 285 bytes in one way, and detail is the exact error
    // text. Coordinates end at 127 and are reported column first; census entries need a type and
    // count above 0 and strictly rising types. A flag of 1 promises 2048 bytes of cell lists where
    // 8 bytes remain.
    const Row rows[] = {
        {"truncated", [](auto& b) { b.clear(); }},
        {"truncated", [](auto& b) { b.resize(2); }},
        {"count 100 exceeds the data", [](auto& b) { put_u32(b, 0, 100); }},
        {"animal target 128,5", [](auto& b) { b[TARGET + 4] = 128; }},
        {"animal target 9,200", [](auto& b) { b[TARGET + 5] = 200; }},
        {"animal target 7 twice",
         [](auto& b) {
             put_u32(b, 0, 2);
             b.insert(b.begin() + TARGET, b.begin() + TARGET, b.begin() + TARGET + 6);
         }},
        {"count 100 exceeds the data", [](auto& b) { put_u32(b, CENSUS_COUNT, 100); }},
        {"animal census entry 0", [](auto& b) { b[CENSUS_ENTRY] = 0; }},
        {"animal census entry 3", [](auto& b) { put_u32(b, CENSUS_ENTRY + 2, 0); }},
        {"animal census entry 3",
         [](auto& b) {  // the same type twice
             put_u32(b, CENSUS_COUNT, 2);
             b.insert(b.begin() + CENSUS_ENTRY, b.begin() + CENSUS_ENTRY, b.begin() + CENSUS_ENTRY + 6);
         }},
        {"animal census entry 2",
         [](auto& b) {  // descending
             put_u32(b, CENSUS_COUNT, 2);
             // Type 2 in two bytes, then count 1 in four; placed after type 3, it breaks the
             // rising order.
             const std::vector<std::uint8_t> entry = {2, 0, 1, 0, 0, 0};
             b.insert(b.begin() + CENSUS_ENTRY + 6, entry.begin(), entry.end());
         }},
        {"truncated", [](auto& b) { b.resize(CENSUS_ENTRY + 6 + 100); }},
        {"bad flag 2", [](auto& b) { b[FLAG] = 2; }},
        {"truncated", [](auto& b) { b[FLAG] = 1; }},
        {"truncated", [](auto& b) { b.resize(b.size() - 1); }},
    };
    for (const Row& row : rows) {
        std::vector<std::uint8_t> bytes = small_section();
        row.patch(bytes);
        // The target state is already filled, so a partial load would show. Since even a missing
        // last byte must change nothing, values may be stored only once the whole section has been
        // read.
        Animals animals = sample_animals();
        const Animals before = animals;
        vale_sim::ByteCursor cursor = bytes;
        const auto loaded = animals.load_park(cursor);
        ASSERT_FALSE(loaded) << row.detail;
        EXPECT_EQ(loaded.error(), row.detail);
        EXPECT_EQ(animals.targets, before.targets);
        EXPECT_EQ(animals.census, before.census);
    }
}

TEST(AnimalsSection, DebugTextNamesTheFields) {
    const std::string text = sample_animals().fmt();
    // Searching backwards from position 0 can match only at the start, so this pins the beginning
    // of the text and leaves the rest free.
    EXPECT_EQ(text.rfind("Animals { targets: {ObjectId(7): Tile { y: 5, x: 9 }, ObjectId(12): Tile { y: 127, x: 0 }}, "
                         "census: FoodCensus { populations: {ObjectType(1): 1, ObjectType(3): 1, ObjectType(4): 1}",
                         0),
              0u)
        << text;
}

}  // namespace
