#pragma once
// Steering the simulation's generator in tests. The generator's step is
// invertible, so a test can choose the state that makes the next draw any
// value it likes, search for a state whose next few draws pass its tests, and
// count how many draws a step took.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "vale_sim/random.hpp"

namespace draw_control {

// The multiplicative inverse of the generator's multiplier modulo 2^32.
constexpr std::uint32_t inverse_multiplier() {
    std::uint32_t inverse = vale_sim::RANDOM_MULTIPLIER;  // correct to 3 bits
    for (int i = 0; i < 5; ++i) inverse *= 2u - vale_sim::RANDOM_MULTIPLIER * inverse;
    return inverse;
}
static_assert(vale_sim::RANDOM_MULTIPLIER * inverse_multiplier() == 1u);

// The state whose next draw yields `value` (0..32767).
constexpr std::uint32_t state_before(std::uint16_t value) {
    const std::uint32_t after = std::uint32_t{value} << 16;
    return (after - vale_sim::RANDOM_INCREMENT) * inverse_multiplier();
}

// The next `count` draws from `state`.
inline std::vector<std::uint16_t> draws_from(std::uint32_t state, std::size_t count) {
    std::vector<std::uint16_t> values;
    for (std::size_t i = 0; i < count; ++i) values.push_back(vale_sim::next_random(state));
    return values;
}

// How many draws lead from `before` to `after`; none within `limit`.
inline std::optional<std::uint32_t> draws_between(std::uint32_t before, std::uint32_t after,
                                                  std::uint32_t limit = 1'000'000) {
    for (std::uint32_t n = 0; n <= limit; ++n) {
        if (before == after) return n;
        vale_sim::next_random(before);
    }
    return std::nullopt;
}

// The first state (counting up from 0) whose next `count` draws pass `wanted`;
// the test aborts when none is found among the first 2^28 states.
template <class Wanted>
std::uint32_t state_for(std::size_t count, Wanted&& wanted) {
    std::vector<std::uint16_t> values(count);
    for (std::uint32_t start = 0; start < (1u << 28); ++start) {
        std::uint32_t state = start;
        for (auto& value : values) value = vale_sim::next_random(state);
        if (wanted(values)) return start;
    }
    std::abort();
}

}  // namespace draw_control
