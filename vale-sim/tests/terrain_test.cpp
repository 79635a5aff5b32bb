/*
 * Checks map generation, shore masks and the choice of the entrance against results worked out
 * separately. The random state ties the tests together: helpers replay the same draws from the
 * same seed, and the state left behind shows how many draws the tested function made. For
 * generated maps, `heights_for` rebuilds the heights behind the tiles, so that levels, low ground
 * and shores can be checked cell by cell. Shore and entrance tests use small hand-made parks
 * instead.
 */
#include "terrain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vale_sim/grid.hpp"
#include "vale_sim/random.hpp"
#include "vale_test/sim/park_builder.hpp"

namespace {

using vale_sim::CELL_COUNT;
using vale_sim::HeightField;
using vale_sim::LevelGrid;
using vale_sim::Park;
using vale_sim::TerrainLevel;
using vale_sim::Tile;
using vale_sim::TileTerrain;

// Seed 7's map as this generator made it when it was written.
constexpr int GOLDEN_LAND = 12117;
// Land, shallow and deep add up to the whole map: 12117 + 995 + 3272 = 16384.
constexpr int GOLDEN_SHALLOW = 995;
constexpr int GOLDEN_DEEP = 3272;
// Water counts as low, so 995 + 3272 = 4267 of these are water and 2117 are low land.
constexpr int GOLDEN_LOW = 6384;
constexpr int GOLDEN_SHORES = 1073;
constexpr std::uint32_t GOLDEN_DIGEST = 1388403412u;

// `state` is a copy, so the caller's seed stays as it is.
std::uint32_t advanced(std::uint32_t state, int draws) {
    for (int i = 0; i < draws; ++i) vale_sim::next_random(state);
    return state;
}

// Takes x first, while `Tile` takes y first: `Tile{5, 7}` is `cell(7, 5)` = 5 * 128 + 7 = 647.
std::uint32_t cell(std::uint32_t x, std::uint32_t y) { return y * 128 + x; }

// The height field that generation builds before it turns heights into levels.
HeightField heights_for(std::uint32_t seed) {
    HeightField heights{};
    std::uint32_t state = seed;
    constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 4> CORNERS = {{{0, 0}, {127, 0}, {0, 127}, {127, 127}}};
    for (const auto& [x, y] : CORNERS) {
        // Gives corners from 98 to 158. The order of CORNERS is part of the result, since each
        // corner takes the next draw.
        heights[cell(x, y)] = static_cast<std::uint8_t>(vale_sim::next_random(state) % 61 + 98);
    }
    // Goes on with the state the corners left; starting again from the seed would give another
    // map.
    vale_sim::subdivide_terrain(heights, state, 0, 0, 127, 127);
    return heights;
}

LevelGrid levels_of(const std::vector<TileTerrain>& tiles) {
    LevelGrid levels{};
    for (std::size_t i = 0; i < CELL_COUNT; ++i) levels[i] = tiles[i].level;
    return levels;
}

TEST(SubdivideTerrain, SetsEachPointOnceInTheFixedOrder) {
    // A 5 × 3 rectangle with its corners set: two levels of midpoints. Vertical
    // edges are displaced by the horizontal span (4 here) and horizontal edges
    // by the vertical one (2, then 1).
    HeightField heights{};
    heights[cell(10, 20)] = 100;
    heights[cell(14, 20)] = 120;
    heights[cell(10, 22)] = 90;
    heights[cell(14, 22)] = 200;
    // Holds the corners only; `set` fills in the rest by hand, in the order the generator must
    // follow.
    HeightField expected = heights;
    std::uint32_t state = 77;
    // A second stream from the same seed, so the expected values do not use up draws of the tested
    // call.
    std::uint32_t draws = state;
    // Reads from `expected`, so later midpoints build on the displaced ones set before them.
    auto h = [&](std::uint32_t x, std::uint32_t y) -> std::int32_t { return expected[cell(x, y)]; };
    auto set = [&](std::uint32_t x, std::uint32_t y, std::int32_t mean, std::int32_t span) {
        // The displacement is even and at most twice the span. The left edge has mean 95 and span
        // 4: a remainder of 0 gives (0 - 4) * 2 + 95 = 87, a remainder of 8 gives 103.
        const std::int32_t v = (vale_sim::next_random(draws) % (2 * span + 1) - span) * 2 + mean;
        expected[cell(x, y)] = static_cast<std::uint8_t>(std::clamp(v, 1, 255));
    };
    set(10, 21, (h(10, 20) + h(10, 22)) / 2, 4);                            // left edge
    set(14, 21, (h(14, 20) + h(14, 22)) / 2, 4);                            // right edge
    set(12, 20, (h(10, 20) + h(14, 20)) / 2, 2);                            // top edge
    set(12, 22, (h(10, 22) + h(14, 22)) / 2, 2);                            // bottom edge
    set(12, 21, (h(10, 20) + h(14, 20) + h(10, 22) + h(14, 22)) / 4, 4);    // centre
    set(11, 20, (h(10, 20) + h(12, 20)) / 2, 1);                            // quarter (10,20)-(12,21): top
    set(11, 21, (h(10, 21) + h(12, 21)) / 2, 1);                            //   bottom
    set(13, 20, (h(12, 20) + h(14, 20)) / 2, 1);                            // quarter (12,20)-(14,21): top
    set(13, 21, (h(12, 21) + h(14, 21)) / 2, 1);                            //   bottom
    set(11, 22, (h(10, 22) + h(12, 22)) / 2, 1);                            // quarter (10,21)-(12,22): bottom
    set(13, 22, (h(12, 22) + h(14, 22)) / 2, 1);                            // quarter (12,21)-(14,22): bottom

    vale_sim::subdivide_terrain(heights, state, 10, 20, 14, 22);
    EXPECT_EQ(heights, expected);
    EXPECT_EQ(state, draws);
    // 15 cells less the 4 given corners leave 11 draws; a point set twice would show here.
    EXPECT_EQ(state, advanced(77, 11));
}

TEST(SubdivideTerrain, DisplacedValuesStayWithinOneTo255) {
    for (const std::uint8_t corner : {std::uint8_t{1}, std::uint8_t{255}}) {
        HeightField heights{};
        for (const auto i : {cell(0, 0), cell(127, 0), cell(0, 127), cell(127, 127)}) heights[i] = corner;
        std::uint32_t state = 5;
        vale_sim::subdivide_terrain(heights, state, 0, 0, 127, 127);
        // The field starts at 0 and set values are at least 1, so a 0 would be a cell that was
        // never reached.
        EXPECT_EQ(std::ranges::count(heights, 0), 0);
        // Both limits are reached from corners at the limits.
        EXPECT_GT(std::ranges::count(heights, corner), 4);
    }
}

class GenerateTerrain : public testing::TestWithParam<std::uint32_t> {};

TEST_P(GenerateTerrain, DrawsOncePerCell) {
    // Four corners, then one draw for every cell the subdivision sets: every
    // cell of the map is set exactly once.
    std::uint32_t state = GetParam();
    vale_sim::generate_terrain(state);
    // 4 corners and 16380 other cells make 16384 draws.
    EXPECT_EQ(state, advanced(GetParam(), 16384));
    EXPECT_EQ(std::ranges::count(heights_for(GetParam()), 0), 0);
}

TEST_P(GenerateTerrain, LevelsFollowHeightsAndDeepNeverTouchesLand) {
    std::uint32_t state = GetParam();
    const auto tiles = vale_sim::generate_terrain(state);
    // Works from the seed again, not from `state`, which generation has already moved on.
    const HeightField heights = heights_for(GetParam());
    const LevelGrid levels = levels_of(tiles);
    ASSERT_EQ(tiles.size(), CELL_COUNT);
    for (std::uint32_t i = 0; i < CELL_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "cell " << i << " height " << int{heights[i]});
        const TileTerrain& t = tiles[i];
        // Depth depends on the height alone, in both directions: below 60 is deep, everything else
        // is not.
        ASSERT_EQ(t.level == TerrainLevel::Deep, heights[i] < 60);
        if (t.level == TerrainLevel::Land) {
            ASSERT_GE(heights[i], 75);
            // Land from 75 to 109 is low, from 110 on it is not.
            ASSERT_EQ(t.low, heights[i] < 110);
        } else {
            ASSERT_TRUE(t.low);
        }
        bool deep_beside = false;
        // Signed 64-bit, so that cell 5 - 128 is negative and gets skipped instead of wrapping.
        // Neighbours go by index, so the one to the right of cell 127 is cell 128, the start of
        // the next row.
        for (const std::int64_t n : {std::int64_t{i} - 128, std::int64_t{i} + 1, std::int64_t{i} + 128, std::int64_t{i} - 1}) {
            if (n < 0 || n >= CELL_COUNT) continue;
            deep_beside = deep_beside || levels[n] == TerrainLevel::Deep;
        }
        if (t.level == TerrainLevel::Land) {
            ASSERT_FALSE(deep_beside);
        }
        if (t.level == TerrainLevel::Shallow) {
            // Two ways to become shallow: a height from 60 to 74, or a land height with deep water
            // beside it.
            ASSERT_TRUE(heights[i] < 75 || deep_beside);
        }
        ASSERT_EQ(t.shore, vale_sim::terrain_shape_code(levels, i));
    }
}

// Includes both ends of the 32-bit range.
INSTANTIATE_TEST_SUITE_P(Seeds, GenerateTerrain, testing::Values(0u, 7u, 12345u, 0xFFFFFFFFu));

TEST(GenerateTerrainGolden, SeedSevenGivesTheSameMap) {
    std::uint32_t state = 7;
    const auto tiles = vale_sim::generate_terrain(state);
    std::array<int, 3> counts{};
    int low = 0;
    int shores = 0;
    std::uint32_t digest = 2166136261u;
    // A 32-bit FNV-1a hash over low, level and shore of each tile. It depends on the order of
    // tiles and bytes, so it also catches changes that leave the counts equal; the unsigned
    // product is meant to wrap.
    for (const auto& t : tiles) {
        ++counts[static_cast<int>(t.level)];
        low += t.low;
        shores += t.shore != 0;
        for (const std::uint8_t byte : {std::uint8_t{t.low}, static_cast<std::uint8_t>(t.level), t.shore}) {
            digest = (digest ^ byte) * 16777619u;
        }
    }
    EXPECT_EQ(counts, (std::array<int, 3>{GOLDEN_LAND, GOLDEN_SHALLOW, GOLDEN_DEEP}));
    EXPECT_EQ(low, GOLDEN_LOW);
    EXPECT_EQ(shores, GOLDEN_SHORES);
    EXPECT_EQ(digest, GOLDEN_DIGEST);
}

// ---------------------------------------------------------------- shore masks

struct ShoreCase {
    const char* name;
    std::vector<std::string> picture;  // rows from y = 4, columns from x = 6
    // A sum of 1 for above, 2 for right, 4 for below and 8 for left.
    std::uint8_t mask;                 // of the picture's centre (5, 7)
};

class ShoreMask : public testing::TestWithParam<ShoreCase> {};

TEST_P(ShoreMask, OfTheCentreCell) {
    const ShoreCase& c = GetParam();
    vale_test::ParkBuilder builder;
    // The tile is the picture's top left corner, y first, which puts the centre at (5, 7).
    builder.terrain({c.picture[0], c.picture[1], c.picture[2]}, Tile{4, 6});
    const Park& park = builder.park();
    const std::uint32_t centre = cell(7, 5);
    EXPECT_EQ(vale_sim::terrain_shape_code(levels_of(park.tiles), centre), c.mask);
    EXPECT_EQ(vale_sim::terrain_shape_at(park.tiles, centre), c.mask);
    EXPECT_EQ(vale_sim::terrain_shape_at(park.tiles, Tile{5, 7}), c.mask);
}

// '.' is land, '~' shallow and '#' deep. Deep water counts every neighbour that is not deep:
// shallow above and to the left gives 1 + 8 = 9. Shallow water counts land only, and land itself
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ShoreMask,
    testing::Values(ShoreCase{"ShallowInLand", {"...", ".~.", "..."}, 15}, ShoreCase{"DeepInDeep", {"###", "###", "###"}, 0},
                    ShoreCase{"DeepBesideShallowAboveAndLeft", {"#~#", "~##", "###"}, 9},
                    ShoreCase{"DeepBesideLandRightAndBelow", {"###", "##.", "#.#"}, 6},
                    ShoreCase{"ShallowCountsOnlyLand", {".#.", "#~~", "..."}, 4}, ShoreCase{"Land", {"~~~", "~.~", "~~~"}, 0}),
    [](const testing::TestParamInfo<ShoreCase>& info) { return std::string(info.param.name); });

TEST(ShoreMaskByIndex, RowEndsAreNeighboursAndTheMapEdgesAreNot) {
    // Land everywhere but the tested shallow cells, each far from the others.
    Park park;
    struct Case {
        std::uint8_t y, x;
        std::uint8_t mask;
    };
    const Case cases[] = {
        {0, 0, 2 | 4},            // no cell above, none before cell 0
        {0, 127, 2 | 4 | 8},      // no cell above; the next row's first cell is its right
        {127, 127, 1 | 8},        // no cell below, none after the last cell
        {60, 0, 1 | 2 | 4 | 8},   // its left is the end of row 59
    };
    for (const auto& c : cases) park.tiles[cell(c.x, c.y)].level = TerrainLevel::Shallow;
    for (const auto& c : cases) {
        EXPECT_EQ(vale_sim::terrain_shape_at(park.tiles, Tile{c.y, c.x}), c.mask) << int{c.y} << ", " << int{c.x};
        EXPECT_EQ(vale_sim::terrain_shape_code(levels_of(park.tiles), cell(c.x, c.y)), c.mask);
    }

    // A shallow (10, 127) in water: only the land at (11, 0) borders it.
    Park water;
    for (auto& t : water.tiles) t.level = TerrainLevel::Shallow;
    // Index 11 * 128 = 1408, right after (10, 127) at 1407, so the land lies to the right of that
    // cell although it is a row further down.
    water.tiles[cell(0, 11)].level = TerrainLevel::Land;
    EXPECT_EQ(vale_sim::terrain_shape_at(water.tiles, Tile{10, 127}), 2);
    EXPECT_EQ(vale_sim::terrain_shape_at(water.tiles, Tile{11, 1}), 8);
    EXPECT_EQ(vale_sim::terrain_shape_at(water.tiles, Tile{11, 0}), 0);

    // One past the last cell gives 0 instead of reading outside the map.
    EXPECT_EQ(vale_sim::terrain_shape_at(water.tiles, 16384), 0);
    EXPECT_FALSE(vale_sim::cell_at(128, 0));
    EXPECT_FALSE(vale_sim::cell_at(0, 128));
}

// ---------------------------------------------------------------- entrance

struct Try {
    std::uint32_t a, b;
};

std::vector<Try> tries_for(std::uint32_t seed, int count) {
    std::vector<Try> tries;
    for (int i = 0; i < count; ++i) {
        // Stays below 104, so that a + 24 is at most 127 and the points round a try lie on the
        // map. `a` must be drawn before `b`.
        const std::uint32_t a = vale_sim::next_random(seed) % 104;
        const std::uint32_t b = vale_sim::next_random(seed) % 104;
        tries.push_back({a, b});
    }
    return tries;
}

Park all_water() {
    Park park;
    for (auto& t : park.tiles) t.level = TerrainLevel::Deep;
    return park;
}

TEST(ChooseEntrance, NoLandGivesTheDefaultAfterAHundredTries) {
    std::uint32_t state = 99;
    EXPECT_EQ(vale_sim::choose_entrance(state, all_water()), (vale_sim::Entrance{60, 60}));
    // 100 tries of two draws each.
    EXPECT_EQ(state, advanced(99, 200));
}

TEST(ChooseEntrance, StopsAtTheFirstTryWithLandAllRound) {
    const Try first = tries_for(31, 1)[0];
    std::uint32_t state = 31;
    // A park is land by default, so the first try is complete and costs only two draws. The
    // entrance is the try's left point, 12 below its top.
    EXPECT_EQ(vale_sim::choose_entrance(state, Park{}), (vale_sim::Entrance{first.a, first.b + 12}));
    EXPECT_EQ(state, advanced(31, 2));
}

TEST(ChooseEntrance, KeepsTheTryWithTheMostLand) {
    // Try 1 finds one land point, try 2 three; no later try finds more.
    const auto tries = tries_for(4242, 100);
    Park park = all_water();
    auto land = [&](std::uint32_t x, std::uint32_t y) { park.tiles[cell(x, y)].level = TerrainLevel::Land; };
    land(tries[0].a, tries[0].b + 12);
    // Three points round the centre (a + 12, b + 12): left, top and right. The try stays
    // incomplete, so the search must still go through all 100.
    land(tries[1].a, tries[1].b + 12);
    land(tries[1].a + 12, tries[1].b);
    land(tries[1].a + 24, tries[1].b + 12);
    std::uint32_t state = 4242;
    EXPECT_EQ(vale_sim::choose_entrance(state, park), (vale_sim::Entrance{tries[1].a, tries[1].b + 12}));
    EXPECT_EQ(state, advanced(4242, 200));

    // With only try 1's point, try 1 is kept although later tries equal it.
    Park single = all_water();
    single.tiles[cell(tries[0].a, tries[0].b + 12)].level = TerrainLevel::Land;
    // Gives the third try one point as well, so there is a tie for certain and only a strictly
    // better try may replace the first.
    single.tiles[cell(tries[2].a + 12, tries[2].b)].level = TerrainLevel::Land;
    state = 4242;
    EXPECT_EQ(vale_sim::choose_entrance(state, single), (vale_sim::Entrance{tries[0].a, tries[0].b + 12}));
}

}  // namespace
