#pragma once
// The simulation's only source of randomness. Every draw advances the state
// once, so the number and order of draws are part of a park's behaviour: the
// same seed and the same commands must give the same park.

#include <cstdint>

namespace vale_sim {

inline constexpr std::uint32_t RANDOM_MULTIPLIER = 1103515245u;
inline constexpr std::uint32_t RANDOM_INCREMENT = 12345u;

// Advances `state` (32-bit, wrapping) and returns a value 0..32767.
constexpr std::uint16_t next_random(std::uint32_t& state) {
    state = state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return static_cast<std::uint16_t>((state >> 16) & 0x7FFFu);
}

}  // namespace vale_sim
