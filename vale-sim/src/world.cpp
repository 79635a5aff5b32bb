/*
 * Makes a fresh world from a seed, and swaps in another park while the running session, free items
 * and identification count carry on.
 */
#include "vale_sim/world.hpp"

#include <utility>

#include "vale_base/int.hpp"

namespace vale_sim {

World World::new_(std::uint32_t seed) {
    World world;
    world.rng_state = seed;
    world.seed = seed;
    return world;
}

void install_park(World& world, World incoming) {
    const std::uint32_t identifications = world.identifications;
    incoming.session() = std::move(world.session());
    incoming.park.free_items = std::move(world.park.free_items);
    incoming.situation.ticked = true;
    incoming.clock_mark = incoming.clock_ms;
    incoming.park_started_ms = incoming.clock_ms;
    incoming.special_unlock = false;
    incoming.identifications =
        vale_base::sat_add(identifications, vale_base::clamp_cast<std::uint32_t>(incoming.identified.size()));
    // This replaces the whole old world, so everything to be kept must be moved over before it.
    world = std::move(incoming);
}

}  // namespace vale_sim
