#pragma once
// The simulation's catalogue from a resource store, for tests, benchmarks and
// fuzz harnesses that play the sample game. The game has its own adapter; the
// simulation itself knows only the catalogue source.

#include "game_data/store.hpp"
#include "vale_sim/catalog.hpp"

namespace vale_test {

vale_sim::Catalog store_catalog(const game_data::GameData& store);

}  // namespace vale_test
