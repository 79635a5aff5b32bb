#pragma once
// Small rules that several screens share and that need nothing but numbers:
// the interface's random generator, the seed taken from the clock, the Park
// Map's tab order, the last view rectangle reported to the simulation and one
// keyboard scrolling step of the park view.

#include <array>
#include <cstdint>
#include <optional>

namespace vale_game::common {

// The interface's random numbers (species picks of the computer's games):
// state = state * 214013 + 2531011, yielding bits 16..30. Callers take the value
// modulo their range.
std::uint32_t next_ui_random(std::uint32_t& state);
// The generator's first state for a simulation seed: the seed rotated left by 16 bits.
std::uint32_t ui_rng_from_seed(std::uint32_t seed);

// The seed of a run without one: the clock's nanoseconds since 1970 taken
// modulo 2^32, 0 for a clock set before 1970.
std::uint32_t seed_from_clock(std::int64_t unix_nanos);

// The object category of each Park Map tab position: people stuff comes last.
inline constexpr std::array<std::uint8_t, 7> CATEGORY_ORDER = {0, 1, 2, 4, 5, 6, 3};

// The view rectangle last sent to the simulation, held by the park view:
// origin cell x and y, width and height in pixels.
struct SentViewRect {
    std::optional<std::array<std::int32_t, 4>> last;
};

// Held direction keys, as direction-key input sets and clears them.
inline constexpr std::uint8_t KEY_UP = 1 << 0, KEY_DOWN = 1 << 1, KEY_LEFT = 1 << 2, KEY_RIGHT = 1 << 3;
inline constexpr std::uint8_t KEY_W = 1 << 4, KEY_A = 1 << 5, KEY_S = 1 << 6, KEY_D = 1 << 7;

// One keyboard scrolling step of the view origin cell on the diamond grid: one
// cell right, left, down or up on the screen, or along a map axis for a
// diagonal. Opposite keys cancel; W, A, S, D count only with `wasd_scroll`.
// The step is refused whole when the new origin would leave -12..w-9 in x or
// -2..h+1 in y.
void scroll_by_keys(std::uint8_t held, std::int32_t& x, std::int32_t& y, std::int32_t map_width,
                    std::int32_t map_height, bool wasd_scroll);

}  // namespace vale_game::common
