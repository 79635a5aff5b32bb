#pragma once
// How each of the four disasters starts, and how fire and the garbage dump go
// on once started. A disaster is nothing but its objects in the park; each
// start that succeeds records its kind for the mail and tells the screens.
// A start that finds nothing to do changes nothing and tells nothing.

#include <cstdint>
#include <optional>

#include "vale_sim/object_types.hpp"
#include "vale_sim/types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {


inline constexpr std::uint32_t FIRE_START_TRIES = 300;
inline constexpr std::uint32_t DUMP_SITE_ATTEMPTS = 100;
inline constexpr std::uint32_t DUMP_SWARM_TRIES = 501;

// The kind of thing a fire may start on: a living type that stands in the
// park and is not fire-proof. One random pick without repetition.
std::optional<ObjectType> pick_fire_target_type(SimContext& ctx);
// Tries up to 300 times to set a thing of a picked type alight.
bool start_fire(SimContext& ctx);
// Sets the object on the cell alight, unless the fire guards around prevent
// it or it does not burn; its whole footprint turns to fire and the creatures
// on it die.
bool ignite_area(SimContext& ctx, Tile tile);
// One tick of every fire object of the type, including those that catch fire
// during the walk.
void tick_fire(SimContext& ctx, ObjectType fire_type);
// One fire object burns out, may spread to a neighbour, and shows its next frame.
void step_fire_object(SimContext& ctx, ObjectId id);

std::optional<ObjectType> pick_kudzu_target_type(SimContext& ctx);
// Kudzu overgrows one shrub or flower.
bool start_kudzu(SimContext& ctx);

// The dump lands on a land site free of facilities, clearing what stood there,
// and a swarm of creatures comes out of it.
bool start_dump(SimContext& ctx);
// Once a period every dump grows towards its full health.
void grow_dump_level(SimContext& ctx);

// One invasion at a time, in one of the catalogue's alien layouts.
bool start_aliens(SimContext& ctx, std::uint32_t layout);

// Every creature on the cell leaves the park with the cause.
void remove_creatures_at(SimContext& ctx, Tile tile, RemovalCause cause);

}  // namespace vale_sim
