#pragma once
// Chooses the simulation's random draws for a test: finds a generator state
// whose next draws meet given conditions, so a test can say "the visitor
// follows the path, then turns" instead of hoping a seed does, and counts
// the draws a step made.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "vale_sim/random.hpp"

namespace vale_test {

using DrawCondition = std::function<bool(std::uint16_t)>;

// Conditions on one draw's value.
inline DrawCondition mod_is(std::uint32_t n, std::uint32_t rest) {
    return [=](std::uint16_t v) { return v % n == rest; };
}
inline DrawCondition mod_not(std::uint32_t n, std::uint32_t rest) {
    return [=](std::uint16_t v) { return v % n != rest; };
}
inline DrawCondition mod_below(std::uint32_t n, std::uint32_t limit) {
    return [=](std::uint16_t v) { return v % n < limit; };
}
inline DrawCondition mod_at_least(std::uint32_t n, std::uint32_t limit) {
    return [=](std::uint16_t v) { return v % n >= limit; };
}
inline DrawCondition any_draw() {
    return [](std::uint16_t) { return true; };
}

// A generator state from which the next draws meet the conditions in order.
// The generator runs through every state, so any pattern that can happen is
// found; the search gives up (failing the test) after `limit` states.
inline std::uint32_t state_where(const std::vector<DrawCondition>& conditions, std::uint32_t limit = 200'000'000) {
    for (std::uint32_t seed = 0; seed < limit; ++seed) {
        std::uint32_t state = seed;
        bool ok = true;
        for (const auto& condition : conditions) {
            if (!condition(vale_sim::next_random(state))) {
                ok = false;
                break;
            }
        }
        if (ok) return seed;
    }
    ADD_FAILURE() << "no generator state gives the wanted draws";
    return 0;
}

// How many draws lead from one state to the other (`limit` + 1 when more).
inline std::size_t draws_between(std::uint32_t from, std::uint32_t to, std::size_t limit = 10'000'000) {
    for (std::size_t n = 0; n <= limit; ++n) {
        if (from == to) return n;
        vale_sim::next_random(from);
    }
    return limit + 1;
}

}  // namespace vale_test
