#pragma once
// The map's grid: whether a signed cell position lies on the map.

#include <cstdint>

#include "vale_sim/types.hpp"

namespace vale_sim {

constexpr bool in_map(std::int64_t y, std::int64_t x) { return y >= 0 && x >= 0 && y < MAP_SIZE && x < MAP_SIZE; }

}  // namespace vale_sim
