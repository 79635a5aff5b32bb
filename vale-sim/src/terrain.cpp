/*
 * Builds a map by midpoint displacement: four random corner heights spread over the grid by
 * recursive halving, a row-by-row pass turns them into water levels and low ground, and a last
 * pass derives the shore masks. The masks wait for that last pass because classifying a cell can
 * still change its left and upper neighbours. One shore rule serves both the level grid and a
 * park's tiles. The entrance search reads tiles and draws from the generator state it is given, so
 * the number and order of draws are part of the result.
 */
#include "terrain.hpp"

#include <algorithm>

#include "vale_sim/random.hpp"

namespace vale_sim {

namespace {

constexpr std::uint32_t LAST = MAP_SIZE - 1;
constexpr std::uint32_t ENTRANCE_TRIES = 100;
// The entrance's four probe points lie 12 tiles apart around a square of 24.
constexpr std::uint32_t ENTRANCE_RANGE = 104;
constexpr std::uint32_t ENTRANCE_REACH = 12;
constexpr Entrance NO_ENTRANCE{60, 60};

// Gives 98..158, never the 0 that marks an unset cell, and always above both water thresholds.
std::uint8_t corner_height(std::uint32_t& rng_state) {
    return static_cast<std::uint8_t>(next_random(rng_state) % 61 + 98);
}

// A random offset of up to ±2s from the mean, kept within 1..255.
std::uint8_t displaced(std::uint32_t& rng_state, std::uint32_t mean, std::uint32_t span) {
    // Signed arithmetic lets the offset go below zero: a span of 127 draws 0..254, which becomes
    // -127..127 before doubling.
    const std::int64_t offset = static_cast<std::int64_t>(next_random(rng_state) % (2 * std::int64_t{span} + 1)) - span;
    const std::int64_t value = offset * 2 + mean;
    // The lower bound is 1 because a stored 0 would read as unset, and a neighbouring rectangle
    // would draw the cell again.
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 1, 255));
}

std::uint32_t cell_of(std::uint32_t x, std::uint32_t y) { return y * MAP_SIZE + x; }

// The shore rule over any store of levels: `level_at(i)` for i < count.
template <class LevelAt>
std::uint8_t shore_mask(std::size_t count, std::uint32_t cell, LevelAt level_at) {
    if (cell >= count) return 0;
    const TerrainLevel own = level_at(cell);
    if (own == TerrainLevel::Land) return 0;
    // A neighbour beyond either end of the store never counts, so the top and bottom map edges
    // form no shore.
    auto less_water = [&](std::int64_t neighbour) {
        if (neighbour < 0 || static_cast<std::size_t>(neighbour) >= count) return false;
        const TerrainLevel other = level_at(static_cast<std::uint32_t>(neighbour));
        return own == TerrainLevel::Shallow ? other == TerrainLevel::Land : other != TerrainLevel::Deep;
    };
    // Signed, so that the left neighbour of cell 0 is -1 and is rejected instead of wrapping.
    const std::int64_t c = cell;
    std::uint8_t mask = 0;
    // Bits are 1 up, 2 right, 4 down, 8 left; a shallow cell with land above and to the left gets
    // 1 + 8 = 9.
    if (less_water(c - MAP_SIZE)) mask |= 1;
    if (less_water(c + 1)) mask |= 2;
    if (less_water(c + MAP_SIZE)) mask |= 4;
    if (less_water(c - 1)) mask |= 8;
    return mask;
}

}  // namespace

std::vector<TileTerrain> generate_terrain(std::uint32_t& rng_state) {
    HeightField heights{};
    heights[cell_of(0, 0)] = corner_height(rng_state);
    heights[cell_of(LAST, 0)] = corner_height(rng_state);
    heights[cell_of(0, LAST)] = corner_height(rng_state);
    heights[cell_of(LAST, LAST)] = corner_height(rng_state);
    // The corners must be set first, since every midpoint is an average of them.
    subdivide_terrain(heights, rng_state, 0, 0, LAST, LAST);

    LevelGrid levels{};
    LowGrid low{};
    for (std::uint32_t i = 0; i < CELL_COUNT; ++i) {
        const std::uint8_t h = heights[i];
        const bool left_exists = i >= 1;
        const bool up_exists = i >= MAP_SIZE;
        if (h < DEEP_BELOW) {
            levels[i] = TerrainLevel::Deep;
            low[i] = true;
            // Deep water never borders land: the land before it becomes shallow.
            if (left_exists && levels[i - 1] == TerrainLevel::Land) {
                levels[i - 1] = TerrainLevel::Shallow;
                low[i - 1] = true;
            }
            if (up_exists && levels[i - MAP_SIZE] == TerrainLevel::Land) {
                levels[i - MAP_SIZE] = TerrainLevel::Shallow;
                low[i - MAP_SIZE] = true;
            }
        } else {
            // Looking left and up is enough: the cells to the right and below are not classified
            // yet and apply the rule to this one in their turn.
            const bool beside_deep = (left_exists && levels[i - 1] == TerrainLevel::Deep) ||
                                     (up_exists && levels[i - MAP_SIZE] == TerrainLevel::Deep);
            levels[i] = (h < SHALLOW_BELOW || beside_deep) ? TerrainLevel::Shallow : TerrainLevel::Land;
            // Shallow cells are low whatever their height: 120 beside deep water is low, while 120
            // on land is not and 90 on land is.
            low[i] = levels[i] == TerrainLevel::Shallow || h < LOW_BELOW;
        }
    }
    return terrain_tiles(levels, low);
}

void subdivide_terrain(HeightField& heights, std::uint32_t& rng_state, std::uint32_t x0, std::uint32_t y0,
                       std::uint32_t x1, std::uint32_t y1) {
    const std::uint32_t a = heights[cell_of(x0, y0)];
    const std::uint32_t b = heights[cell_of(x1, y0)];
    const std::uint32_t c = heights[cell_of(x0, y1)];
    const std::uint32_t d = heights[cell_of(x1, y1)];
    const std::uint32_t mx = (x0 + x1) / 2;
    const std::uint32_t my = (y0 + y1) / 2;
    const std::uint32_t sx = x1 - x0;
    const std::uint32_t sy = y1 - y0;

    // Adjoining rectangles share an edge, so the first to reach a cell decides its height.
    auto set = [&](std::uint32_t x, std::uint32_t y, std::uint32_t mean, std::uint32_t span) {
        auto& cell = heights[cell_of(x, y)];
        if (cell == 0) cell = displaced(rng_state, mean, span);
    };
    // The vertical edges are displaced by the horizontal span and the
    // horizontal edges by the vertical one.
    set(x0, my, (a + c) / 2, sx);
    set(x1, my, (b + d) / 2, sx);
    set(mx, y0, (a + b) / 2, sy);
    set(mx, y1, (c + d) / 2, sy);
    set(mx, my, (a + b + c + d) / 4, sx);

    // Both sides must be under 3: a side from 0 to 3 has its midpoint at 1 and leaves 2 unset,
    // while a side of 2 has no gap.
    if (sx < 3 && sy < 3) return;
    // The order of the quarters fixes which draw each cell gets, so changing it changes the map of
    // a given seed.
    subdivide_terrain(heights, rng_state, x0, y0, mx, my);
    subdivide_terrain(heights, rng_state, mx, y0, x1, my);
    subdivide_terrain(heights, rng_state, x0, my, mx, y1);
    subdivide_terrain(heights, rng_state, mx, my, x1, y1);
}

std::vector<TileTerrain> terrain_tiles(const LevelGrid& levels, const LowGrid& low) {
    std::vector<TileTerrain> tiles(CELL_COUNT);
    for (std::uint32_t i = 0; i < CELL_COUNT; ++i) {
        tiles[i] = TileTerrain{low[i], levels[i], terrain_shape_code(levels, i)};
    }
    return tiles;
}

std::uint8_t terrain_shape_code(const LevelGrid& levels, std::uint32_t cell) {
    return shore_mask(levels.size(), cell, [&](std::uint32_t i) { return levels[i]; });
}

std::uint8_t terrain_shape_at(std::span<const TileTerrain> tiles, std::uint32_t cell) {
    return shore_mask(tiles.size(), cell, [&](std::uint32_t i) { return tiles[i].level; });
}

std::uint8_t terrain_shape_at(std::span<const TileTerrain> tiles, Tile tile) {
    return terrain_shape_at(tiles, tile.cell_index());
}

Entrance choose_entrance(std::uint32_t& rng_state, const Park& park) {
    auto is_land = [&](std::uint32_t x, std::uint32_t y) {
        const std::size_t index = std::size_t{y} * MAP_SIZE + x;
        // A cell without a tile counts as land, so a park with no tiles accepts the first try.
        return index >= park.tiles.size() || park.tiles[index].level == TerrainLevel::Land;
    };
    std::optional<Entrance> kept;
    int best = 0;
    for (std::uint32_t attempt = 0; attempt < ENTRANCE_TRIES; ++attempt) {
        // Draws are 0..103, so the farthest probe is at 103 + 24 = 127, still on the map.
        const std::uint32_t a = next_random(rng_state) % ENTRANCE_RANGE;
        const std::uint32_t b = next_random(rng_state) % ENTRANCE_RANGE;
        const int count = int{is_land(a, b + ENTRANCE_REACH)} + int{is_land(a + ENTRANCE_REACH, b)} +
                          int{is_land(a + ENTRANCE_REACH, b + 2 * ENTRANCE_REACH)} +
                          int{is_land(a + 2 * ENTRANCE_REACH, b + ENTRANCE_REACH)};
        // Strictly greater, so the earliest of equal tries wins and a try without land is never
        // kept.
        if (count > best) {
            best = count;
            // The left probe is what gets kept: a = 10, b = 20 probes (10, 32), (22, 20), (22, 44)
            // and (34, 32) and keeps (10, 32).
            kept = Entrance{a, b + ENTRANCE_REACH};
        }
        // Stopping here means the search takes between 2 and 200 draws, which shifts whatever is
        // drawn afterwards from the same state.
        if (count == 4) break;
    }
    return kept.value_or(NO_ENTRANCE);
}

}  // namespace vale_sim
