#pragma once
// The map's grid: whether a signed cell position lies on the map, and its cell.

#include <cstdint>
#include <optional>

#include "vale_sim/types.hpp"

namespace vale_sim {

constexpr bool in_map(std::int64_t y, std::int64_t x) { return y >= 0 && x >= 0 && y < MAP_SIZE && x < MAP_SIZE; }

// The cell at a position, which may be a neighbour computed past the map's
// edge: none there, so that it cannot wrap onto a real cell.
constexpr std::optional<Tile> cell_at(std::int64_t y, std::int64_t x) {
    if (!in_map(y, x)) return std::nullopt;
    return Tile{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)};
}

}  // namespace vale_sim
