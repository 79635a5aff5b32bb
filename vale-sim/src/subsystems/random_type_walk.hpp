#pragma once
// A random pick without repetition over the catalogue's types: the visitors
// look for a facility that draws visitors this way, the disasters for a kind of
// thing to set alight or overgrow.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "vale_sim/catalog.hpp"
#include "vale_sim/types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

// One draw is made and discarded first. Each candidate is taken out of the
// list (the last entry fills its place) and the next index is drawn before
// the candidate is tested, so the draws do not depend on what passes.
template <class Test>
std::optional<ObjectType> random_type_walk(SimContext& ctx, Test&& test) {
    std::vector<std::uint16_t> left = ctx.catalog.types;
    ctx.next_random();
    if (left.empty()) return std::nullopt;
    std::size_t i = ctx.next_random() % left.size();
    for (;;) {
        const ObjectType candidate = left[i];
        left[i] = left.back();
        left.pop_back();
        if (!left.empty()) i = ctx.next_random() % left.size();
        if (test(candidate)) return candidate;
        if (left.empty()) return std::nullopt;
    }
}

}  // namespace vale_sim
