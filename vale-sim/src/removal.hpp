#pragma once
// The player's two removal tools and the one operation that changes the
// ground: the bulldozer removes a fixed object or fills water one level, the
// net takes an animal out of the park, and a terrain change keeps shores,
// standing things and the rule that deep water never borders land in order.

#include <cstdint>
#include <optional>

#include "vale_sim/types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

// Command Bulldoze: the target when it is a fixed object, else the object on
// the tile, else the water of the tile. Costs nothing.
void bulldoze(SimContext& ctx, Tile tile, std::optional<ObjectId> target);

// Command Net: only an animal of a running park; anything else is ignored
// without an event.
void net_creature(SimContext& ctx, ObjectId id);

// Sets a cell's level, then repairs its surroundings: shore masks, the things
// that can no longer stand there, and deep water beside land, which turns
// shallow. Every change is told as it happens; the first carries `cause`, the
// repairs carry Terrain.
void change_terrain(SimContext& ctx, Tile tile, TerrainLevel level, RemovalCause cause);

}  // namespace vale_sim
