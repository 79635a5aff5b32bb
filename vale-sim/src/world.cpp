#include "vale_sim/world.hpp"

namespace vale_sim {

World World::new_(std::uint32_t seed) {
    World world;
    world.park = Park::new_();
    world.rng_state = seed;
    world.seed = seed;
    return world;
}

}  // namespace vale_sim
