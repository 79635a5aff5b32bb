#pragma once
// A crowded park on the sample game's data, as a long game leaves it: random
// terrain, a grid of trails with boardwalks over the water, visitor facilities,
// plants on most free land, animals wherever their kind can stand and visitors
// along the trails. The same seed always gives the same park.
//
// Two forms share one layout: the park alone with every creature and facility
// in some pose, for drawing; and a started game whose park was filled through
// the simulation's own placement operations, for playing on.

#include <cstdint>
#include <memory>

#include "game_data/store.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/park.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/temp_dir.hpp"

namespace vale_test {

inline constexpr std::uint32_t BUSY_PARK_SEED = 59;

// The park for drawing: creatures walking, turning and standing at any point
// of their tiles, facilities free or in any phase of use, a few dead plants.
vale_sim::Park busy_park(const game_data::GameData& store, std::uint32_t seed = BUSY_PARK_SEED);

// A running game on the terrain of `busy_park` with the same seed, filled with
// the same layout: every thing placed or spawned as the subsystems place
// them (standing creatures, free facilities, paths shaped by their
// neighbours), and every plant and animal given an age of its own below its
// lifespan. The events of the filling are dropped. A `side` below the map's
// gives a smaller park: the same mix of things, as crowded, on the square of
// that side at the map's top left corner, the rest left bare.
vale_sim::Simulation busy_simulation(vale_sim::Catalog catalog, std::uint32_t seed = BUSY_PARK_SEED,
                                     std::uint32_t side = vale_sim::MAP_SIZE);

// The sample game written into a temporary directory and opened from there;
// aborts when either fails.
struct SampleStore {
    TempDir dir;
    game_data::SharedGameData store;
};
std::unique_ptr<SampleStore> open_sample_store();

}  // namespace vale_test
