#pragma once
// Random terrain for a new map, the shore masks of water cells, and the park
// entrance. Every draw comes from the simulation's generator, so one seed gives
// one map.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vale_sim/park.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

// Cell (x, y) at index y × 128 + x; 0 = not yet set, set heights are 1..255.
using HeightField = std::array<std::uint8_t, CELL_COUNT>;
using LevelGrid = std::array<TerrainLevel, CELL_COUNT>;
using LowGrid = std::array<bool, CELL_COUNT>;

// Below this height a cell is deep water; below the next, shallow; land with a
// height below the last is still low ground.
inline constexpr std::uint8_t DEEP_BELOW = 60;
inline constexpr std::uint8_t SHALLOW_BELOW = 75;
inline constexpr std::uint8_t LOW_BELOW = 110;

// The 16384 tile records of a new map, in cell order.
std::vector<TileTerrain> generate_terrain(std::uint32_t& rng_state);

// Midpoint displacement of one rectangle (corners included) and, while it is
// large enough, of its four quarters. Cells already set keep their height and
// take no draw.
void subdivide_terrain(HeightField& heights, std::uint32_t& rng_state, std::uint32_t x0, std::uint32_t y0,
                       std::uint32_t x1, std::uint32_t y1);

std::vector<TileTerrain> terrain_tiles(const LevelGrid& levels, const LowGrid& low);

// Which sides of a water cell border less water; 0 for land. Side neighbours go
// by cell index, so the end of one row and the start of the next are
// neighbours.
std::uint8_t terrain_shape_code(const LevelGrid& levels, std::uint32_t cell);
// The same from the levels held in a park's tiles; 0 for a cell outside them.
std::uint8_t terrain_shape_at(std::span<const TileTerrain> tiles, std::uint32_t cell);
std::uint8_t terrain_shape_at(std::span<const TileTerrain> tiles, Tile tile);

// Up to 100 random tries for a place with land on all four sides; (60, 60) when
// no try found any land. The caller stores it as the park's entrance.
Entrance choose_entrance(std::uint32_t& rng_state, const Park& park);

}  // namespace vale_sim
