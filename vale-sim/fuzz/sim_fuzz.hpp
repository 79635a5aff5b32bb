#pragma once
// What the simulation's harnesses share. A violated invariant traps, so the
// fuzzer keeps the input that broke it.

#include "vale_test/sim/store_catalog.hpp"
#include "vale_test/sample_game_store.hpp"

namespace vale_sim_fuzz {

inline void require(bool ok) {
    if (!ok) __builtin_trap();
}

// The sample game's catalogue, built once.
inline const vale_sim::Catalog& sample_catalog() {
    static const vale_sim::Catalog built = vale_test::store_catalog(*vale_test::shared_sample_game().store);
    return built;
}

}  // namespace vale_sim_fuzz
